// SPDX-License-Identifier: Apache-2.0
#include "conversion/joined_sources.h"

#include "conversion/in_order_stream.h"
#include "conversion/parameter_names.h"
#include "conversion/reading_collector.h"
#include "conversion/service_record.h"
#include "conversion/service_source.h"
#include "conversion/source_form.h"
#include "conversion/tab_blocks.h"
#include "conversion/tab_reader.h"
#include "runtime/line_reader.h"
#include "runtime/source_text.h"

#include <cstdio>

namespace zur {

namespace {

// The statistic of a flow column named N_PPPPP_SSSSS; a name without one, and the older layout's
// flow field, are instantaneous values.
std::string statisticOfColumn(std::string_view column) {
    // The statistic is taken from the series seriesColumnOf finds in the name; where it finds
    // none, or one with an empty statistic, the reading is counted as instantaneous, 00011.
    const auto series = seriesColumnOf(column);
    return series && !series->statistic.empty() ? std::string(series->statistic)
                                                : std::string("00011");
}

// Hands a tab-separated source's readings to the collector as the newer services' readings:
// its time as text (with its zone's offset where its block has a zone column), its flow column's
// series and its station field, so that its years and a CSV's of one site make one series.
class TabReadingsCollected {
public:
    explicit TabReadingsCollected(ServiceReadingSink& collector) : collector_(collector) {}

    // Called at each block of a tab-separated source. It sets the parameter, statistic and zone
    // flag that add() stamps on every reading of that block, so they follow the block's header
    // rather than the whole file.
    void beginBlock(const BlockFacts& facts) {
        // A block whose header names no parameter code is taken as discharge, 00060.
        parameter_ =
            facts.parameterCode.empty() ? std::string("00060") : std::string(facts.parameterCode);
        statistic_ = statisticOfColumn(facts.flowColumn);
        zoned_ = facts.zoned;
    }
    // Both take() and takeWithoutFlow() go through add(). The flow text is passed on as it stands,
    // and any refusal is left to the replay.
    Status take(const FlowRecord& record, std::int64_t line) { return add(record, line); }
    // Its flow is read, and refused or left out, when the record is replayed.
    Status takeWithoutFlow(const FlowRecord& record, std::int64_t line, const RunError&) {
        // The error given here is not used; the reading is collected as though its flow were
        // readable.
        return add(record, line);
    }

private:
    // Builds the time as "YYYY-MM-DD" with " HH:MM" when there is an hour, each part cut to four
    // characters. For example, year 2021, month 03, day 04, hour 13 and minute 45 give "2021-03-04
    // 13:45".
    Status add(const FlowRecord& record, std::int64_t line) {
        char time[32];
        std::size_t size = 0;
        const auto put = [&](std::string_view part) {
            for (const char c : part.substr(0, 4)) {
                time[size++] = c;
            }
        };
        put(record.year);
        time[size++] = '-';
        put(record.month);
        time[size++] = '-';
        put(record.day);
        if (!record.hour.empty()) {
            time[size++] = ' ';
            put(record.hour);
            time[size++] = ':';
            put(record.minute);
            if (zoned_) {
                // The offset is the difference between the timestamp's seconds and the record's
                // instant. For example, -18000 gives 300 minutes, which is written "-05:00".
                const auto offset = static_cast<int>(record.timestamp.seconds() - record.instant);
                const int minutes = (offset < 0 ? -offset : offset) / 60;
                size += static_cast<std::size_t>(
                    std::snprintf(time + size, sizeof time - size, "%c%02d:%02d",
                                  offset < 0 ? '-' : '+', minutes / 60 % 100, minutes % 60));
            }
        }
        // The reading holds views into `time`, the block's parameter and statistic, and the
        // record's own fields, so the collector must take what it keeps during add().
        ServiceReading reading;
        reading.time = std::string_view(time, size);
        reading.value = record.flowText;
        reading.location = record.station;
        reading.parameter = parameter_;
        reading.statistic = statistic_;
        reading.line = line;
        return collector_.add(reading);
    }

    ServiceReadingSink& collector_;
    std::string parameter_ = "00060";
    std::string statistic_ = "00011";
    bool zoned_ = false;
};

// One source of a join read into the collector; its own warnings (prefixed with its name) are
// added to `warnings`.
Status collectSource(LineReader& lines, std::string_view name, ServiceReadingSink& collector,
                     const PassOptions& options, std::vector<std::string>& warnings) {
    const Result<SourceForm> form = sourceFormOf(lines);
    if (!form) {
        return form.error();
    }
    // The count before reading lets a source that adds nothing be told apart from one that adds
    // readings, whatever its form.
    const std::size_t before = collector.readings();
    bool empty = false;
    switch (form.value()) {
    case SourceForm::Tab: {
        TabReader reader(lines, TabReadOptions{options.flowColumn, ShownTimes::AsGiven, false,
                                               options.parameter});
        TabReadingsCollected sink(collector);
        if (Status done = readTabInBlocks(lines, reader, sink, tabBlocks()); !done) {
            return done;
        }
        // A finish that fails is passed over only when the reader ended without readings; that
        // source then gets only the "holds no readings" warning.
        if (Status done = reader.finish(); !done) {
            if (!reader.endedWithoutReadings()) {
                return done;
            }
            empty = true;
        }
        for (const std::string& warning : reader.warnings()) {
            // The source's name is put after the "Warning: " prefix, whose nine characters
            // substr(9) drops. For example, "Warning: gap" from a.txt becomes "Warning: a.txt:
            // gap".
            warnings.push_back(warning.starts_with("Warning: ")
                                   ? "Warning: " + std::string(name) + ": " + warning.substr(9)
                                   : warning);
        }
        // Only the tab branch tells the collector where the source ended.
        collector.sourceEnded(reader.endLine());
        break;
    }
    case SourceForm::Csv:
    case SourceForm::GeoJson: {
        // A flow column chosen in the options does not apply to CSV or GeoJSON; refuseFlowColumn
        // decides whether that is an error.
        if (Status refused = refuseFlowColumn(options.flowColumn); !refused) {
            return refused;
        }
        if (Status done = readServiceReadings(lines, form.value(), collector); !done) {
            return done;
        }
        break;
    }
    }
    if (empty || collector.readings() == before) {
        warnings.push_back("Warning: " + std::string(name) + " holds no readings");
    }
    return {};
}

// The outputs are started before any source is read.
Result<ConversionResult> passOverJoin(std::vector<std::unique_ptr<SourceText>>& texts,
                                      const std::vector<std::string>& names, RecordOutputs& outputs,
                                      const PassOptions& options) {
    if (Status started = outputs.start(); !started) {
        return started.error();
    }
    std::vector<std::string> warnings;
    // The same reader serves both ways: the streaming way, which runs it on the stream's own
    // thread (see in_order_stream.h), and the keeping way below. `warnings` is filled in source
    // order by whichever runs it.
    const auto read = [&](ServiceReadingSink& collector) -> Status {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            LineReader lines(*texts[i]);
            collector.beginSource(names[i]);
            if (Status read = collectSource(lines, names[i], collector, options, warnings); !read) {
                // NotInOrder is passed up untouched and not tied to a source, so the stream's
                // giving up stays recognisable as such.
                if (read.error().cause == ErrorCause::NotInOrder) {
                    return read;
                }
                // A failure found in the rest of the source's bytes is told instead of the error
                // met while reading it.
                if (Status whole = lines.source().failureInRest(); !whole) {
                    return whole.error();
                }
                return inSource(read.error(), names[i]);
            }
        }
        return {};
    };
    const CollectorOptions collecting{options.parameter, options.station};
    ReadingPass pass(outputs, PassSettings{options.skipMissing, options.hydrograph});
    // When streaming fails with NotInOrder, that error goes back to the caller, who must convert
    // the record again the keeping way.
    if (options.streamInOrder) {
        auto streamed = streamInOrder(read, pass, collecting, options.times);
        if (!streamed) {
            return streamed.error();
        }
        return finishStreamed(streamed.value(), pass, options.times, std::move(warnings));
    }
    ReadingCollector collector(collecting);
    if (Status done = read(collector); !done) {
        return done.error();
    }
    // This is reached only when every source was read without fault yet none added a reading; one
    // empty source among others gives just its warning.
    if (collector.readings() == 0) {
        return RunError{kSubscriptOutOfRange,
                        "Subscript out of range: no data records: none of the " +
                            std::to_string(texts.size()) + " sources holds a reading"};
    }
    // The keeping way's order is fixed: prepare the collector with the chosen time display, then
    // name the stations, parameter and unit to the pass, then replay the readings, then finish at
    // the collector's end line.
    if (Status prepared = collector.prepare(options.times); !prepared) {
        return prepared.error();
    }
    nameStations(pass, collector.stations(), collector.parameter(), collector.unit());
    if (Status replayed = collector.replay(pass); !replayed) {
        return replayed.error();
    }
    auto result = pass.finish(collector.endLine());
    if (result) {
        // Each source's own first, then the record's, then what the pass found of it.
        warnings.insert(warnings.end(), collector.warnings().begin(), collector.warnings().end());
        putRecordWarnings(result.value(), std::move(warnings), collector.severalOffsets(),
                          options.times);
    }
    return result;
}

} // namespace

Result<ConversionResult> passOverSources(std::vector<std::unique_ptr<FileByteSource>>& sources,
                                         const std::vector<std::string>& names,
                                         RecordOutputs& outputs, const PassOptions& options) {
    std::vector<std::unique_ptr<SourceText>> texts;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        texts.push_back(std::make_unique<SourceText>(*sources[i], names[i]));
        // Each text is decided as soon as it is made, before anything is read from it.
        texts.back()->decide();
    }
    // A single source takes the ordinary pass, so its errors and warnings carry no source name and
    // the join rules do not apply.
    if (texts.size() == 1) {
        LineReader reader(*texts.front());
        return passOverSource(reader, outputs, options);
    }
    return passOverJoin(texts, names, outputs, options);
}

} // namespace zur
