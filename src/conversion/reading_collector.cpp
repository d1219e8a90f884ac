// SPDX-License-Identifier: Apache-2.0
#include "conversion/reading_collector.h"

#include "runtime/byte_scan.h"
#include "runtime/platform.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zur {

namespace {

// "['ESTIMATED', 'REVISED']", as CSV writes a qualifier list, named as "ESTIMATED, REVISED".
std::string qualifierNamed(std::string_view text) {
    // Brackets are stripped only when both ends have them. After that, every single and double
    // quote is dropped wherever it stands.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    std::string named;
    for (const char c : text) {
        if (c != '\'' && c != '"') {
            named += c;
        }
    }
    return named;
}

// Where the part-th of `parts` stretches of `n` readings begins.
std::size_t stretchStart(std::size_t n, std::size_t parts, std::size_t part) {
    // part == parts gives n, so the last stretch ends at the last reading. For example, n = 10 and
    // parts = 3 give starts 0, 3, 6 and end 10.
    return n * part / parts; // n is under 2^32, parts a few
}

// work(part, from, to) for each of `parts` stretches of `n` readings, the first on this thread
// and each other on one of its own.
template <class Work> void inStretches(std::size_t n, std::size_t parts, const Work& work) {
    // parts must be at least 1. The threads take work and n by reference, which is sound only
    // because every one is joined before the function returns.
    std::vector<std::thread> others;
    others.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part) {
        others.emplace_back([&, part] {
            work(part, stretchStart(n, parts, part), stretchStart(n, parts, part + 1));
        });
    }
    // Stretch 0 runs here only after every other thread has been started, so all parts run at
    // once.
    work(0, 0, stretchStart(n, parts, 1));
    for (std::thread& other : others) {
        other.join();
    }
}

} // namespace

namespace {

RunError tooManyReadings(std::int64_t line) {
    // The line is that of the first reading that no longer fits.
    return subscriptOutOfRange(line, "more readings than a record can hold");
}

} // namespace

// stations_ is built from options_.station, not from the moved-from argument. That relies on
// options_ being declared before stations_.
ReadingCollector::ReadingCollector(CollectorOptions options)
    : options_(std::move(options)), stations_(options_.station) {}

// A reading whose times were parsed already reuses them; otherwise its time is parsed here with
// timeDays_. The checks run in this order: a time of no form, a flow over kLongestFlow, then the
// count. The count check caps entries at 2^32 − 1, so every sequence fits in 32 bits.
Status ReadingCollector::add(const ServiceReading& reading) {
    const auto time =
        reading.times ? reading.times->time : parseServiceTime(reading.time, &timeDays_);
    if (!time) {
        return serviceTimeRefused(reading.line, reading.time);
    }
    if (reading.value.size() > kLongestFlow) {
        return typeMismatch(reading.line, "flow value longer than 1 MiB");
    }
    if (entries_.size() == std::numeric_limits<std::uint32_t>::max()) {
        return tooManyReadings(reading.line);
    }
    // Zeroed, so modified, modifiedNanos and the kKeptHasModified flag stay clear when there is no
    // usable last_modified.
    Entry entry{};
    entry.line = reading.line;
    entry.sequence = static_cast<std::uint32_t>(entries_.size());
    if (reading.location.empty()) {
        ++withoutStation_;
    }
    // A reading with no location is counted in withoutStation_ and is still numbered as a station,
    // under the empty text.
    entry.station = stations_.indexOf(reading.location);
    // A reading of a series past the table's last is counted in the series found last.
    const std::uint32_t series =
        series_.indexOf(reading.parameter, reading.statistic, reading.unit);
    entry.series =
        series == SeriesTable::kFull ? series_.last() : static_cast<std::uint16_t>(series);
    std::optional<ServiceTime> modified;
    // An empty last_modified leaves modified empty. setKeptTimes then keeps a last_modified only
    // when it has an offset.
    if (!reading.lastModified.empty()) {
        modified = reading.times ? reading.times->modified
                                 : parseServiceTime(reading.lastModified, &modifiedDays_);
    }
    setKeptTimes(entry, *time, modified);
    const KeptTexts texts = keptTexts(reading);
    char* const text = memory_->take(texts.size(), 1);
    copyKeptTexts(texts, text);
    entry.text = text;
    entry.timeLength = static_cast<std::uint8_t>(texts.time.size());
    entry.valueLength = static_cast<std::uint32_t>(texts.value.size());
    entry.qualifierLength = static_cast<std::uint8_t>(texts.qualifier.size());
    // Counted in the series the entry was put in, which may be the last one when the table is
    // full.
    ++series_[entry.series].count;
    entries_.push_back(entry);
    return {};
}

// Appends prepared readings [from, to) with their lines shifted by linesBefore. Only as many as
// keep entries under 2^32 are appended. For example, with room for 2 and from = 0, to = 5,
// readings 0 and 1 go in and the error names reading 2.
Status ReadingCollector::addPrepared(PreparedReadings& prepared, std::size_t from, std::size_t to,
                                     std::int64_t linesBefore) {
    const std::vector<PreparedReading>& readings = prepared.readings();
    const std::size_t room = std::numeric_limits<std::uint32_t>::max() - entries_.size();
    const std::size_t end = to - from > room ? from + room : to;
    // Where the block's series might fill the table, each reading's is looked up as add() would.
    const bool seriesMayFill =
        series_.series().size() + prepared.series().size() > SeriesTable::kMost;
    for (std::size_t i = from; i < end; ++i) {
        const PreparedReading& kept = readings[i];
        // A block's stations and series are numbered in the order first met, as the table's are:
        // each first met here is the next to look up.
        if (kept.station == prepared.sinkStations.size()) {
            prepared.sinkStations.push_back(stations_.indexOf(prepared.locations()[kept.station]));
        }
        std::uint16_t series = 0;
        if (seriesMayFill) {
            const PreparedReadings::Series& named = prepared.series()[kept.series];
            const std::uint32_t found =
                series_.indexOf(named.parameter, named.statistic, named.unit);
            series =
                found == SeriesTable::kFull ? series_.last() : static_cast<std::uint16_t>(found);
        } else {
            if (kept.series == prepared.sinkSeries.size()) {
                const PreparedReadings::Series& named = prepared.series()[kept.series];
                prepared.sinkSeries.push_back(
                    series_.indexOf(named.parameter, named.statistic, named.unit));
            }
            series = static_cast<std::uint16_t>(prepared.sinkSeries[kept.series]);
        }
        Entry entry{};
        entry.key = kept.key;
        entry.modified = kept.modified;
        entry.line = kept.line + linesBefore;
        // The text is not copied: the entry points into the memory the prepared block was filled
        // from.
        entry.text = kept.text;
        entry.sequence = static_cast<std::uint32_t>(entries_.size());
        entry.station = prepared.sinkStations[kept.station];
        entry.modifiedNanos = kept.modifiedNanos;
        entry.offsetMinutes = kept.offsetMinutes;
        entry.valueLength = kept.valueLength;
        entry.series = series;
        entry.timeLength = kept.timeLength;
        entry.qualifierLength = kept.qualifierLength;
        entry.flags = kept.flags;
        withoutStation_ += kept.withoutStation ? 1 : 0;
        ++series_[series].count;
        entries_.push_back(entry);
    }
    if (end < to) {
        return tooManyReadings(readings[end].line + linesBefore);
    }
    return {};
}

void ReadingCollector::beginSource(std::string name) {
    // Each source is marked by the sequence of its first reading. Sequences only grow, so sources_
    // stays sorted for inItsSource().
    sources_.push_back(SourceStart{static_cast<std::uint32_t>(entries_.size()), std::move(name)});
}

// With fewer than two sources the failure is returned without a source name. upper_bound finds the
// first source starting after sequence, and the one before it holds the reading. For example, with
// starts 0 and 100, sequence 100 or 150 is in the second source and 99 in the first.
RunError ReadingCollector::inItsSource(RunError failure, std::uint32_t sequence) const {
    if (sources_.size() < 2) {
        return failure;
    }
    auto source = std::upper_bound(sources_.begin(), sources_.end(), sequence,
                                   [](std::uint32_t wanted, const SourceStart& start) {
                                       return wanted < start.firstSequence;
                                   });
    return source == sources_.begin() ? failure : inSource(std::move(failure), (source - 1)->name);
}

// Gives the unit of the first reading in sorted order when order_ is set, otherwise the first
// entry's. With no entries it gives an empty string kept in a function-local static, so the
// reference stays valid.
const std::string& ReadingCollector::unit() const {
    static const std::string none;
    if (entries_.empty()) {
        return none;
    }
    return series_[(order_.empty() ? entries_.front() : entries_[order_.front()]).series].unit;
}

// Needs entries_ not empty, since the fallback parameter is the first entry's. The failure lists
// each parameter once, space separated; the space-padded search stops one code from matching
// inside another.
Status ReadingCollector::chooseSeries(std::int64_t firstLine) {
    const auto hasParameter = [&](std::string_view code) {
        return std::any_of(series_.series().begin(), series_.series().end(),
                           [&](const ServiceSeries& series) { return series.parameter == code; });
    };
    if (!options_.parameter.empty()) {
        if (!hasParameter(options_.parameter)) {
            std::string codes;
            for (const ServiceSeries& series : series_.series()) {
                if ((" " + codes + " ").find(" " + series.parameter + " ") == std::string::npos) {
                    codes += (codes.empty() ? "" : " ") + series.parameter;
                }
            }
            return subscriptOutOfRange(firstLine, "no reading is of parameter " +
                                                      options_.parameter + "; the source has " +
                                                      codes);
        }
        parameter_ = options_.parameter;
    } else if (hasParameter("00060")) {
        parameter_ = "00060";
    } else {
        parameter_ = series_[entries_.front().series].parameter;
        warnings_.push_back("Warning: no discharge (00060) readings; converting parameter " +
                            parameter_);
    }
    std::string statistic;
    // 00011 wins over 00003 even when both are present. The statistic.empty() check keeps the
    // first preferred code that is found.
    for (const char* preferred : {"00011", "00003"}) {
        for (const ServiceSeries& series : series_.series()) {
            if (statistic.empty() && series.parameter == parameter_ &&
                series.statistic == preferred) {
                statistic = preferred;
            }
        }
    }
    // With neither preferred statistic present, the first statistic of the chosen parameter in
    // file order is taken. If none has a statistic, only series with an empty statistic are kept.
    if (statistic.empty()) {
        for (const Entry& entry : entries_) {
            const ServiceSeries& series = series_[entry.series];
            if (series.parameter == parameter_ && !series.statistic.empty()) {
                statistic = series.statistic;
                break;
            }
        }
    }
    const std::vector<ServiceSeries>& all = series_.series();
    std::vector<bool> taken(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        taken[i] = all[i].parameter == parameter_ &&
                   (all[i].statistic.empty() || all[i].statistic == statistic);
    }
    // Entries are erased only when leftOutWarning gives a message. remove_if keeps the rest in
    // file order, but their sequence numbers keep the gaps.
    if (auto leftOut = leftOutWarning(all, [&](std::size_t i) { return taken[i]; })) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const Entry& entry) { return !taken[entry.series]; }),
                       entries_.end());
        warnings_.push_back(std::move(*leftOut));
    }
    return {};
}

// The stretch must not be empty, since previous starts at entries_[from]. The first entry of the
// stretch is compared with itself, which never counts as out of order. The kind and the offset are
// judged against the first entry of the whole record. otherKind == entries_.size() means no
// reading of the other kind was found.
ReadingCollector::Scan ReadingCollector::scanStretch(std::size_t from, std::size_t to) const {
    const Entry& first = entries_.front();
    const std::uint8_t kind = first.flags & kHasOffset;
    const Entry* previous = &entries_[from];
    Scan found{entries_.size(), previous->key, previous->key, true, true, true};
    bool wholeMinutes = true;
    bool oneOffset = true;
    bool inOrder = true;
    std::size_t i = from;
    for (auto entry = entries_.begin() + static_cast<std::ptrdiff_t>(from),
              end = entries_.begin() + static_cast<std::ptrdiff_t>(to);
         entry != end; ++entry, ++i) {
        if ((entry->flags & kHasOffset) != kind && found.otherKind == entries_.size()) {
            found.otherKind = i;
        }
        found.lowest = std::min(found.lowest, entry->key);
        found.highest = std::max(found.highest, entry->key);
        wholeMinutes = wholeMinutes & (entry->key % 60 == 0);
        oneOffset = oneOffset & (entry->offsetMinutes == first.offsetMinutes);
        inOrder = inOrder & !(std::tie(entry->station, entry->key, entry->sequence) <
                              std::tie(previous->station, previous->key, previous->sequence));
        previous = &*entry;
    }
    found.wholeMinutes = wholeMinutes;
    found.oneOffset = oneOffset;
    found.inOrder = inOrder;
    return found;
}

// Needs at least one entry. Stretches are merged in file order, so otherKind ends up as the
// earliest mismatch of all. inOrder also checks each boundary: the last entry of one stretch
// against the first of the next.
ReadingCollector::Scan ReadingCollector::scan() const {
    const std::size_t n = entries_.size();
    const std::size_t threads = lookingThreads(n);
    if (threads <= 1) {
        return scanStretch(0, n);
    }
    std::vector<Scan> found(threads);
    inStretches(n, threads, [&](std::size_t part, std::size_t from, std::size_t to) {
        found[part] = scanStretch(from, to);
    });
    Scan all = found.front();
    for (std::size_t part = 1; part < threads; ++part) {
        const Scan& next = found[part];
        const Entry& before = entries_[stretchStart(n, threads, part) - 1];
        const Entry& after = entries_[stretchStart(n, threads, part)];
        if (all.otherKind == n) {
            all.otherKind = next.otherKind;
        }
        all.lowest = std::min(all.lowest, next.lowest);
        all.highest = std::max(all.highest, next.highest);
        all.wholeMinutes = all.wholeMinutes && next.wholeMinutes;
        all.oneOffset = all.oneOffset && next.oneOffset;
        all.inOrder = all.inOrder && next.inOrder &&
                      !(std::tie(after.station, after.key, after.sequence) <
                        std::tie(before.station, before.key, before.sequence));
    }
    return all;
}

// The fault is stored rather than returned, with the sequence of the first reading whose time
// differs in kind from the first reading's.
void ReadingCollector::checkKinds(const Scan& found) {
    if (found.otherKind == entries_.size()) {
        return;
    }
    const std::uint8_t first = entries_.front().flags & kHasOffset;
    const Entry& entry = entries_[found.otherKind];
    kindFault_ = inItsSource(
        typeMismatch(entry.line,
                     "reading time " + quoteForMessage(textOf(entry, 0, entry.timeLength)) +
                         (first ? " has no UTC offset, where the record's first reading's "
                                  "time has one"
                                : " has a UTC offset, where the record's first reading's "
                                  "time has none")),
        entry.sequence);
    kindFaultSequence_ = entry.sequence;
}

// Gives the entries' places sorted by station, key, then place, and marks in sameAsBefore each one
// with the same station and key as the one before. For example, ten years of whole minutes span
// about 5.26 million, which needs 23 bits. Three stations need 2 bits and one million readings
// need 20. That makes 45 bits, which fits, so the radix sort is used.
std::vector<std::uint32_t> ReadingCollector::sortedPlaces(const Scan& found,
                                                          std::vector<bool>& sameAsBefore) const {
    const std::size_t n = entries_.size();
    std::vector<std::uint32_t> places;
    sameAsBefore.assign(n, false);
    // Keys are whole minutes (a clock's seconds never count, an offset is in minutes), and a
    // download spans years, not ages: station, minute and place then fit one word together,
    // which a radix sort puts in order in a few passes over memory that is read in order.
    const std::int64_t lowest = found.lowest;
    const std::int64_t highest = found.highest;
    const bool wholeMinutes = found.wholeMinutes;
    const std::uint64_t unit = wholeMinutes ? 60 : 1;
    const auto span = static_cast<std::uint64_t>(highest - lowest) / unit;
    const int keyBits = static_cast<int>(std::bit_width(span));
    const int stationBits =
        static_cast<int>(std::bit_width(std::uint64_t{stations_.stations().size()} - 1));
    const int placeBits = static_cast<int>(std::bit_width(std::uint64_t{n} - 1));
    // When station, key and place don't fit in 64 bits, a comparison sort is used instead. at
    // breaks ties, so equal keys keep file order.
    if (keyBits + stationBits + placeBits > 64) {
        struct SortKey {
            std::int64_t key;
            std::uint32_t station;
            std::uint32_t at;
        };
        places.resize(n);
        std::vector<SortKey> keys(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = SortKey{entries_[i].key, entries_[i].station, static_cast<std::uint32_t>(i)};
        }
        std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
            return std::tie(a.station, a.key, a.at) < std::tie(b.station, b.key, b.at);
        });
        for (std::size_t i = 0; i < n; ++i) {
            places[i] = keys[i].at;
            sameAsBefore[i] =
                i > 0 && keys[i].station == keys[i - 1].station && keys[i].key == keys[i - 1].key;
        }
        return places;
    }
    // Each pass is stable and the places start in order, so equal instants keep file order.
    const int sortBits = keyBits + stationBits;
    // Each pass handles at most 11 bits. In the example above, sortBits = 25 gives 3 passes of
    // 9-bit digits, 512 buckets each. sortBits = 0 gives no pass at all, which leaves the words in
    // place order.
    const int passes = (sortBits + 10) / 11;
    const int digitBits = passes == 0 ? 0 : (sortBits + passes - 1) / passes;
    const std::size_t digits = std::size_t{1} << digitBits;
    const std::uint64_t mask = digits - 1;
    // Every pass's digits are counted as the words are made: how many words have each digit
    // does not depend on their order.
    const std::size_t countedSize = digits * static_cast<std::size_t>(passes);
    // Left as the system gives them: a large record's fresh pages cost more to be handed than
    // to be written, and are handed to the threads that make the words, each its stretch.
    auto words = std::make_unique_for_overwrite<std::uint64_t[]>(n);
    auto spare = std::make_unique_for_overwrite<std::uint64_t[]>(n);
    places.reserve(n);
    const auto makeWords = [&](auto unitOf, std::size_t from, std::size_t to,
                               std::vector<std::size_t>& counted) {
        std::size_t i = from;
        for (auto entry = entries_.begin() + static_cast<std::ptrdiff_t>(from),
                  end = entries_.begin() + static_cast<std::ptrdiff_t>(to);
             entry != end; ++entry, ++i) {
            const std::uint64_t minute =
                static_cast<std::uint64_t>(entry->key - lowest) / decltype(unitOf)::value;
            // The station sits above the scaled key and the place sits in the low bits. Passes
            // sort only the bits above placeBits, while the place makes each word unique and
            // carries the entry's index.
            const std::uint64_t word =
                (((std::uint64_t{entry->station} << keyBits) | minute) << placeBits) | i;
            words[i] = word;
            for (int pass = 0; pass < passes; ++pass) {
                ++counted[static_cast<std::size_t>(pass) * digits +
                          ((word >> (placeBits + pass * digitBits)) & mask)];
            }
        }
    };
    // A constant unit: a division by one only known at run time would cost more than the rest.
    const auto makeStretch = [&](std::size_t from, std::size_t to,
                                 std::vector<std::size_t>& counted) {
        if (unit == 60) {
            makeWords(std::integral_constant<std::uint64_t, 60>{}, from, to, counted);
        } else {
            makeWords(std::integral_constant<std::uint64_t, 1>{}, from, to, counted);
        }
    };
    std::vector<std::size_t> counted(countedSize);
    const std::size_t threads = lookingThreads(n);
    if (threads > 1) {
        std::vector<std::vector<std::size_t>> parts(threads, counted);
        inStretches(n, threads, [&](std::size_t part, std::size_t from, std::size_t to) {
            // Each thread calls mapPagesNow on its own stretch of spare and of places' reserved
            // room before making its words.
            mapPagesNow(reinterpret_cast<char*>(spare.get() + from),
                        (to - from) * sizeof(std::uint64_t));
            // The places' room, reserved but not yet holding them.
            mapPagesNow(reinterpret_cast<char*>(places.data() + from),
                        (to - from) * sizeof(std::uint32_t));
            makeStretch(from, to, parts[part]);
        });
        // The per-thread bucket counts are summed into the one table that the passes use.
        for (const std::vector<std::size_t>& part : parts) {
            for (std::size_t d = 0; d < countedSize; ++d) {
                counted[d] += part[d];
            }
        }
    } else {
        makeStretch(0, n, counted);
    }
    std::vector<std::vector<std::size_t>> starts(threads, std::vector<std::size_t>(digits));
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = placeBits + pass * digitBits;
        const auto counts =
            std::span(counted).subspan(static_cast<std::size_t>(pass) * digits, digits);
        // The check uses the counts before they are turned into starting positions. If every word
        // shares the digit of the first, the pass would move nothing.
        if (counts[(words[0] >> shift) & mask] == n) {
            continue; // one digit for all: nothing to move
        }
        if (threads > 1) {
            // Each stretch's words go where those of its digit from the stretches before it
            // end, in their order: as stable as one thread's pass.
            inStretches(n, threads, [&](std::size_t part, std::size_t from, std::size_t to) {
                std::vector<std::size_t>& start = starts[part];
                std::fill(start.begin(), start.end(), 0);
                for (std::size_t i = from; i < to; ++i) {
                    ++start[(words[i] >> shift) & mask];
                }
            });
            std::size_t total = 0;
            // Starting positions go digit by digit, and within a digit stretch by stretch. Each
            // thread's words of a digit follow those of the earlier stretches.
            for (std::size_t digit = 0; digit < digits; ++digit) {
                for (std::vector<std::size_t>& start : starts) {
                    total += std::exchange(start[digit], total);
                }
            }
            inStretches(n, threads, [&](std::size_t part, std::size_t from, std::size_t to) {
                std::vector<std::size_t>& start = starts[part];
                for (std::size_t i = from; i < to; ++i) {
                    const std::uint64_t word = words[i];
                    spare[start[(word >> shift) & mask]++] = word;
                }
            });
            words.swap(spare);
            continue;
        }
        std::size_t total = 0;
        // The counts are turned in place into each digit's first position. Each pass has its own
        // slice of counted, so no later pass is affected.
        for (std::size_t& count : counts) {
            total += std::exchange(count, total);
        }
        for (const std::uint64_t word : std::span(words.get(), n)) {
            spare[counts[(word >> shift) & mask]++] = word;
        }
        words.swap(spare);
    }
    // With one reading placeBits is 0, and the mask of 0 avoids shifting by 64.
    const std::uint64_t placeMask = placeBits == 0 ? 0 : ~std::uint64_t{0} >> (64 - placeBits);
    places.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        places[i] = static_cast<std::uint32_t>(words[i] & placeMask);
        // The bits above the place are the station and the scaled key, so equal upper bits mean
        // the same station at the same instant.
        sameAsBefore[i] = i > 0 && (words[i] >> placeBits) == (words[i - 1] >> placeBits);
    }
    return places;
}

namespace {

// Of a run of one station at one instant, [first, end), the one kept: the latest last_modified
// where every one has it, else the one read last.
template <class Reach>
std::size_t keptOfRun(std::size_t first, std::size_t end, const Reach& at,
                      std::uint8_t hasModified) {
    // The default is the last of the run, which is the one read last in file order. The latest
    // last_modified is taken only if every reading in the run has one, and >= lets a later reading
    // win a tie. For example, modified values 5, 7 and 7 keep the third.
    std::size_t kept = end - 1;
    for (std::size_t j = first; j < end; ++j) {
        if ((at(j).flags & hasModified) == 0) {
            return kept;
        }
    }
    for (std::size_t j = first; j < end; ++j) {
        if (std::tie(at(j).modified, at(j).modifiedNanos) >=
            std::tie(at(kept).modified, at(kept).modifiedNanos)) {
            kept = j;
        }
    }
    return kept;
}

} // namespace

// Entries in order are compacted in place and order_ stays empty. Otherwise order_ holds the
// places of the kept readings in sorted order. Each run of length k adds k − 1 to dropped_.
void ReadingCollector::orderAndDropDuplicates(const Scan& found) {
    const std::size_t n = entries_.size();
    // Only where the readings taken are written at several offsets can the kept ones be.
    const bool oneOffset = found.oneOffset;
    // A download in order is compacted where it lies; any other is replayed through the
    // places of its readings in order, since moving whole readings about would cost each one
    // a random access more.
    if (found.inOrder) {
        const auto at = [&](std::size_t i) -> const Entry& { return entries_[i]; };
        std::size_t out = 0;
        for (std::size_t i = 0; i < n;) {
            std::size_t end = i + 1;
            while (end < n && entries_[end].station == entries_[i].station &&
                   entries_[end].key == entries_[i].key) {
                ++end;
            }
            const std::size_t kept = end - i == 1 ? i : keptOfRun(i, end, at, kHasModified);
            dropped_ += static_cast<std::int64_t>(end - i - 1);
            // kept is never below out, because out never passes i, so the copy never overwrites an
            // entry that is still to be read.
            if (out != kept) {
                entries_[out] = entries_[kept];
            }
            ++out;
            i = end;
        }
        entries_.resize(out);
        // Skipped when the scan found one offset. Otherwise only the entries kept are checked,
        // since the offsets that differed may have been dropped.
        for (auto entry = entries_.begin(); !oneOffset && entry != entries_.end(); ++entry) {
            if (entry->offsetMinutes != entries_.front().offsetMinutes) {
                severalOffsets_ = true;
                break;
            }
        }
    } else {
        std::vector<bool> sameAsBefore;
        std::vector<std::uint32_t> places = sortedPlaces(found, sameAsBefore);
        const auto at = [&](std::size_t i) -> const Entry& { return entries_[places[i]]; };
        std::size_t out = 0;
        for (std::size_t i = 0; i < n;) {
            std::size_t end = i + 1;
            while (end < n && sameAsBefore[end]) {
                ++end;
            }
            const std::size_t kept = end - i == 1 ? i : keptOfRun(i, end, at, kHasModified);
            dropped_ += static_cast<std::int64_t>(end - i - 1);
            // out never passes i or kept, so the entries of places still to be read are untouched.
            places[out++] = places[kept];
            i = end;
        }
        places.resize(out);
        for (std::size_t i = 0; !oneOffset && i < out; ++i) {
            if (at(i).offsetMinutes != at(0).offsetMinutes) {
                severalOffsets_ = true;
                break;
            }
        }
        order_ = std::move(places);
    }
    if (dropped_ > 0) {
        warnings_.push_back(duplicatesWarning(dropped_));
    }
}

// Order matters here. chooseSeries erases entries, so scan, checkKinds and orderAndDropDuplicates
// must run after it, on the readings taken. An empty record fails at lineAfterLast_ before any
// series is chosen.
Status ReadingCollector::prepare(ShownTimes times) {
    if (withoutStation_ > 0 && options_.station.empty()) {
        warnings_.push_back(withoutStationWarning(withoutStation_));
    }
    if (entries_.empty()) {
        return subscriptOutOfRange(lineAfterLast_,
                                   "no data records: the file ends before its first record");
    }
    if (Status chosen = chooseSeries(entries_.front().line); !chosen) {
        return inItsSource(chosen.error(), entries_.front().sequence);
    }
    const Entry& first = entries_.front();
    const bool offsets = (first.flags & kHasOffset) != 0;
    if (times != ShownTimes::AsGiven) {
        if (!offsets) {
            RunError failure = subscriptOutOfRange(
                first.line, "showing times in " + shownTimesDescription(times) +
                                " needs readings whose times have a UTC offset, and " +
                                quoteForMessage(textOf(first, 0, first.timeLength)) + " has none");
            failure.cause = ErrorCause::TimesNeedZones;
            return inItsSource(std::move(failure), first.sequence);
        }
        // Shown at one offset for every reading: the shift from UTC is that offset.
        shownOffset_ = shownShiftAtOffset(0, times);
        if (!shownOffset_) {
            return inItsSource(
                subscriptOutOfRange(first.line,
                                    "showing times in standard time needs each reading's own "
                                    "zone, which a UTC offset does not name: name the zone "
                                    "instead (--times EST)"),
                first.sequence);
        }
    }
    const Scan found = scan();
    checkKinds(found);
    orderAndDropDuplicates(found);
    return {};
}

// Only a ReadingWithoutFlow failure is touched, and only when the qualifier is not empty after
// naming. The qualifier text sits right after the time and the flow in the entry's text.
RunError ReadingCollector::withoutFlowFault(const Entry& entry, RunError failure) const {
    if (failure.cause == ErrorCause::ReadingWithoutFlow && entry.qualifierLength > 0) {
        const std::string named = qualifierNamed(
            textOf(entry, entry.timeLength + entry.valueLength, entry.qualifierLength));
        if (!named.empty()) {
            failure.description += " (qualifier " + named + ")";
        }
    }
    return failure;
}

} // namespace zur
