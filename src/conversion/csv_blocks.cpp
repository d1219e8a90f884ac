// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_blocks.h"

#include "conversion/csv_lines.h"
#include "conversion/csv_reader.h"
#include "conversion/line_kind.h"
#include "conversion/prepared_readings.h"
#include "conversion/service_time.h"
#include "runtime/line_blocks.h"

#include <mutex>
#include <optional>
#include <utility>

namespace zur {

namespace {

constexpr std::size_t kFetchAhead = 8;

struct Block {
    LineBlock lines;
    std::optional<CsvHeader> assumed; // the header in force at its start, as guessed
    // What its parse found in its first `parsed` bytes, `lines` lines: the readings (their
    // lines counted from the block's start) and the header lines, each before the reading of
    // its index. The rest is for the line-by-line way.
    // For a sink that keeps every reading, the first readings are made ready to keep, as far as
    // they can be (`memory` set, `prepared`), and only those after them are in `readings`.
    std::vector<ServiceReading> readings;
    std::vector<ServiceReadingTimes> times; // of each reading, read here rather than where taken
    std::vector<std::pair<std::size_t, CsvHeader>> headers;
    std::size_t parsed = 0;
    std::int64_t lineCount = 0;
    SharedKeptMemory* memory = nullptr;
    std::optional<PreparedReadings> prepared;

    std::size_t ready() const { return prepared ? prepared->readings().size() : 0; }
    std::size_t readingCount() const { return ready() + readings.size(); }
};

// A block's lines parsed for as long as each tells, by itself and the header in force, what
// the line-by-line way would make of it.
class BlockParse {
public:
    explicit BlockParse(Block& block) : block_(block), header_(block.assumed) {}

    void run() {
        block_.readings.clear();
        block_.times.clear();
        block_.headers.clear();
        if (block_.memory != nullptr) {
            if (!block_.prepared) {
                block_.prepared.emplace(*block_.memory);
            }
            block_.prepared->clear();
        }
        const BlockLinesTaken taken =
            takeBlockLines(block_.lines, [&](std::string_view line, std::int64_t number, bool) {
                return take(line, number);
            });
        block_.parsed = taken.bytes;
        block_.lineCount = taken.lines;
    }

private:
    bool take(std::string_view line, std::int64_t number) {
        if (isCommentLine(line) || isBlankLine(line)) {
            return false;
        }
        ServiceReading reading;
        reading.line = number;
        if (header_) {
            commaPlaces_.resize(header_->commasWanted());
            const CsvLineScan scan =
                scanCsvLine(line, header_->commasWanted(), commaPlaces_.data());
            if (!scan.quoted && !scan.mayBeHeader) {
                if (scan.commas + 1 != header_->fields()) {
                    return false;
                }
                header_->fill(line, commaPlaces_.data(), scan.commas, reading);
                keep(reading);
                return true;
            }
        }
        // A doubled quote is unquoted into text of the parse's own, which does not last.
        scratch_.clear();
        if (!splitCsvLine(line, number, fields_, scratch_) || !scratch_.empty()) {
            return false;
        }
        if (mayBeCsvHeader(fields_) && isCsvHeader(fields_)) {
            header_.emplace(fields_);
            block_.headers.emplace_back(block_.readingCount(), *header_);
            return true;
        }
        if (!header_ || fields_.size() != header_->fields()) {
            return false;
        }
        header_->fill(fields_, reading);
        keep(reading);
        return true;
    }

    void keep(const ServiceReading& reading) {
        if (block_.prepared && block_.readings.empty()) {
            ServiceReadingTimes times;
            readTimes(reading, times);
            if (!block_.prepared->add(reading, times)) {
                block_.readings.push_back(reading);
                block_.times.push_back(times);
            }
            return;
        }
        block_.readings.push_back(reading);
        readTimes(reading, block_.times.emplace_back());
    }
    void readTimes(const ServiceReading& reading, ServiceReadingTimes& times) {
        times.time = parseServiceTime(reading.time, &timeDays_);
        if (!reading.lastModified.empty()) {
            times.modified = parseServiceTime(reading.lastModified, &modifiedDays_);
        }
    }

    Block& block_;
    std::optional<CsvHeader> header_;
    std::vector<std::uint32_t> commaPlaces_;
    std::vector<std::string_view> fields_;
    std::string scratch_;
    ServiceDayCache timeDays_;
    ServiceDayCache modifiedDays_;
};

void parseBlock(Block& block) {
    BlockParse(block).run();
}

// The header line a block's first line is, where it is one.
std::optional<CsvHeader> headerOf(const Block& block) {
    const std::string_view bytes = block.lines.text();
    const std::string_view line(
        bytes.data(), static_cast<std::size_t>(
                          findLineEnd(bytes.data(), bytes.data() + bytes.size()) - bytes.data()));
    std::vector<std::string_view> fields;
    std::string scratch;
    if (line.size() > LineReader::kMaxLineLength || !splitCsvLine(line, 1, fields, scratch) ||
        !isCsvHeader(fields)) {
        return std::nullopt;
    }
    return CsvHeader(fields);
}

// The header line in force, as the thread taking the blocks last saw it, for the thread
// reading them to parse the next ones under.
class HeaderInForce {
public:
    explicit HeaderInForce(std::optional<CsvHeader> first) : header_(std::move(first)) {}
    std::optional<CsvHeader> get() const {
        std::lock_guard lock(mutex_);
        return header_;
    }
    void set(const std::optional<CsvHeader>& header) {
        std::lock_guard lock(mutex_);
        header_ = header;
    }

private:
    mutable std::mutex mutex_;
    std::optional<CsvHeader> header_;
};

// The blocks' readings handed on in order, with the lines the parse left read line by line.
class BlockTaker {
public:
    explicit BlockTaker(ServiceReadingSink& sink) : sink_(sink), memory_(sink.preparedMemory()) {}

    Status first(Block& block) {
        inForce_.set(headerOf(block));
        block.memory = memory_;
        return {};
    }
    void assume(Block& block) {
        // Pages saved one after another bring the same header line again.
        block.assumed = inForce_.get();
        block.memory = memory_;
    }

    Status take(Block& block) {
        Status taken = takeReadings(block);
        if (taken && lines_.header() != seen_) {
            seen_ = lines_.header();
            inForce_.set(seen_);
        }
        return taken;
    }

    Status takeReadings(Block& block) {
        if (block.assumed != lines_.header()) {
            return byLines(block.lines.text());
        }
        if (block.prepared) {
            if (Status taken = takePrepared(block); !taken) {
                return taken;
            }
        } else {
            if (Status taken = takeOneByOne(block); !taken) {
                return taken;
            }
        }
        linesBefore_ += block.lineCount;
        if (block.parsed == block.lines.size) {
            return {};
        }
        return byLines(block.lines.text().substr(block.parsed));
    }

    Status takeOneByOne(Block& block) {
        std::size_t header = 0;
        for (std::size_t i = 0; i < block.readings.size(); ++i) {
            for (; header < block.headers.size() && block.headers[header].first == i; ++header) {
                if (Status taken = lines_.takeHeader(block.headers[header].second); !taken) {
                    return taken;
                }
            }
#if defined(__GNUC__)
            // The block was parsed on another core: its lines are fetched ahead of their turn.
            if (i + kFetchAhead < block.readings.size()) {
                const ServiceReading& ahead = block.readings[i + kFetchAhead];
                __builtin_prefetch(ahead.location.data());
                __builtin_prefetch(ahead.time.data());
                __builtin_prefetch(ahead.lastModified.data());
            }
            if (i + 2 * kFetchAhead < block.readings.size()) {
                const char* const reading =
                    reinterpret_cast<const char*>(&block.readings[i + 2 * kFetchAhead]);
                const char* const times =
                    reinterpret_cast<const char*>(&block.times[i + 2 * kFetchAhead]);
                for (std::size_t at = 0; at < sizeof(ServiceReading); at += 64) {
                    __builtin_prefetch(reading + at);
                }
                for (std::size_t at = 0; at < sizeof(ServiceReadingTimes); at += 64) {
                    __builtin_prefetch(times + at);
                }
            }
#endif
            // A copy: a store into the block, which another core wrote, would wait for its line.
            ServiceReading reading = block.readings[i];
            reading.line += linesBefore_;
            reading.times = &block.times[i];
            if (Status taken = lines_.takeRecord(reading, sink_); !taken) {
                return taken;
            }
        }
        for (; header < block.headers.size(); ++header) {
            if (Status taken = lines_.takeHeader(block.headers[header].second); !taken) {
                return taken;
            }
        }
        return {};
    }

    // The readings made ready, in runs between header lines, then any not made ready.
    Status takePrepared(Block& block) {
        const std::size_t ready = block.ready();
        const std::size_t count = block.readingCount();
        std::size_t header = 0;
        const auto takeHeadersAt = [&](std::size_t at) -> Status {
            for (; header < block.headers.size() && block.headers[header].first == at; ++header) {
                if (Status taken = lines_.takeHeader(block.headers[header].second); !taken) {
                    return taken;
                }
            }
            return {};
        };
        for (std::size_t i = 0; i < count;) {
            if (Status taken = takeHeadersAt(i); !taken) {
                return taken;
            }
            if (i < ready) {
                // Up to the next header line, or the first reading not made ready.
                const std::size_t end = std::min(
                    ready, header < block.headers.size() ? block.headers[header].first : count);
                if (Status taken = lines_.takeRecords(*block.prepared, i, end, linesBefore_, sink_);
                    !taken) {
                    return taken;
                }
                i = end;
                continue;
            }
            ServiceReading reading = block.readings[i - ready];
            reading.line += linesBefore_;
            reading.times = &block.times[i - ready];
            if (Status taken = lines_.takeRecord(reading, sink_); !taken) {
                return taken;
            }
            ++i;
        }
        return takeHeadersAt(count);
    }

    Status byLines(std::string_view bytes) {
        MemoryByteSource source(bytes);
        LineReader reader(source, false);
        return byLines(reader);
    }
    Status byLines(LineReader& reader) {
        return takeCsvLines(reader, lines_, sink_, linesBefore_, linesBefore_);
    }

    const std::optional<CsvHeader>& header() const {
        return lines_.header();
    }
    std::int64_t lines() const {
        return linesBefore_;
    }

private:
    ServiceReadingSink& sink_;
    SharedKeptMemory* const memory_;
    CsvLines lines_;
    std::int64_t linesBefore_ = 0;
    HeaderInForce inForce_{std::nullopt};
    std::optional<CsvHeader> seen_; // the header last handed to the reading thread
};

} // namespace

Status readCsvInBlocks(LineReader& reader, ServiceReadingSink& sink, const CsvBlocks& blocks) {
    BlockTaker taker(sink);
    if (Status taken = readLinesInBlocks<Block>(reader, taker, blocks, parseBlock); !taken) {
        return taken;
    }
    sink.sourceEnded(taker.lines() + 1);
    return {};
}

} // namespace zur
