#include "conversion/conversion_pass.h"

#include "conversion/block_comments.h"
#include "conversion/line_kind.h"
#include "conversion/output_files.h"
#include "runtime/byte_scan.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zur {

namespace {

void nameBlock(HydrographSummary& picture, const std::vector<std::string>& comments,
               const SourceLayout& layout, std::string_view firstReading) {
    if (comments.empty() || layout.time != SourceLayout::Time::Named) {
        return;
    }
    const std::vector<std::string_view> fields = splitFields(firstReading);
    const auto field = [&](int i) {
        return i >= 0 && i < static_cast<int>(fields.size()) ? fields[i] : std::string_view();
    };
    const std::string_view station = field(layout.stationField);
    const BlockNames names =
        namesFromComments(comments, field(layout.agencyField), station, layout.flowColumn);
    if (!names.siteName.empty()) {
        picture.nameStation(station, names.siteName);
    }
    if (!names.flowDescription.empty()) {
        picture.describeFlow(names.flowDescription);
    }
}

// Blocks may take their flow from columns of other names (another series): the picture's
// title names each once, in the order the file gives them.
void nameFlowColumn(std::string& names, const std::string& column) {
    if (column.empty() || (", " + names + ", ").find(", " + column + ", ") != std::string::npos) {
        return;
    }
    names += (names.empty() ? "" : ", ") + column;
}

Result<PassResult> convertEveryLine(LineReader& reader, const PassOutputs& outputs,
                                    const PassOptions& options) {
    std::optional<FlowRecordParser> parser; // once the layout is known
    std::string headerLines[2];
    FlowStatistics statistics;
    FlowRecord record;
    PassResult result;
    std::unique_ptr<DateRowWriter> dateRows;
    if (outputs.date != nullptr) {
        dateRows = std::make_unique<DateRowWriter>(*outputs.date);
    }
    const auto outputError = []() -> RunError {
        return accessError("an output file cannot be written");
    };

    int headerLinesSeen = 0;
    std::int64_t blocks = 0;
    std::int64_t columnNameLine = 0;
    // The first field of the block's column-name line, while a line that repeats it can begin
    // a new block: in the named layout, and before a block's first reading.
    std::string blockKey;
    // Chosen by a block with readings: later blocks must be named too, and only a file of the
    // named layout has them.
    bool namedChosen = false;
    std::int64_t definitionLineNumber = 0;
    std::string lastCommentBeforeHeaders; // the archive's reply when nothing matched says why here
    // Comment lines since the last block's first reading, for the picture to name the next one.
    constexpr std::size_t kCommentsKept = 256;
    std::vector<std::string> comments;
    bool lastIsFirstStation = true;
    std::string pendingBlank; // the first of a run of blank lines: a record only if data follows
    std::int64_t pendingBlankLine = 0;

    // A file without its definition line has its first reading where that line should be:
    // as many fields as the line after it (or, with no line after it, the column names).
    const auto readingInPlaceOfDefinition = [&headerLines](std::string_view next) {
        return !isColumnDefinitionLine(headerLines[1]) && fieldCount(next) > 1 &&
               fieldCount(headerLines[1]) == fieldCount(next);
    };
    const auto definitionMissing = [&definitionLineNumber] {
        return subscriptOutOfRange(definitionLineNumber,
                                   "the column-definition line (such as 5s 15s 20d 14n) is "
                                   "missing: this line, after the column names, is a reading");
    };

    std::string_view line;
    for (;;) {
        const LineReader::Status status = reader.next(line);
        if (status == LineReader::Status::End) {
            break;
        }
        if (status == LineReader::Status::TooLong) {
            return subscriptOutOfRange(reader.lineNumber(), "not a data line: longer than 1 MiB");
        }
        if (status == LineReader::Status::ReadFailed) {
            return reader.readFailure();
        }
        if (reader.lineNumber() == 1 && isUtf16Line(line)) {
            return typeMismatch(1, "the file is UTF-16 text; save it as plain text (UTF-8 or "
                                   "Latin-1)");
        }
        if (reader.lineNumber() == 1) {
            if (const std::string_view packed = packedFormatOf(line); !packed.empty()) {
                return typeMismatch(1, "the file is " + std::string(packed) +
                                           ", not a ZUR file: unpack it first");
            }
        }
        if (isCommentLine(line)) {
            if (headerLinesSeen == 0 && !isBlankLine(line.substr(1))) {
                lastCommentBeforeHeaders.assign(line);
            }
            if (options.hydrograph != nullptr && comments.size() < kCommentsKept) {
                comments.emplace_back(line);
            }
            continue;
        }
        if (headerLinesSeen < 2) {
            if (headerLinesSeen == 0) {
                ++blocks;
                columnNameLine = reader.lineNumber();
                const std::string_view first = line.substr(0, line.find('\t'));
                blockKey.assign(first);
            }
            if (isMarkupLine(line)) {
                return subscriptOutOfRange(reader.lineNumber(),
                                           "the file looks like a web page, not a ZUR file: save "
                                           "the download as text");
            }
            definitionLineNumber = reader.lineNumber();
            headerLines[headerLinesSeen++].assign(line);
            continue;
        }
        if (isBlankLine(line)) {
            if (pendingBlankLine == 0) {
                pendingBlankLine = reader.lineNumber();
                pendingBlank.assign(line);
            }
            continue;
        }
        if ((namedChosen || !parser) && !blockKey.empty() &&
            sameBytes(line.substr(0, line.find('\t')), blockKey)) {
            if (pendingBlankLine != 0) {
                return subscriptOutOfRange(pendingBlankLine, "empty line among the readings");
            }
            ++blocks;
            columnNameLine = reader.lineNumber();
            headerLines[0].assign(line);
            headerLinesSeen = 1;
            parser.reset();
            continue;
        }
        if (!parser) {
            // Without its definition line the file's first reading would be taken for one.
            if (readingInPlaceOfDefinition(line)) {
                return definitionMissing();
            }
            auto layout = chooseLayout(headerLines[0], headerLines[1], line, options.flowColumn,
                                       reader.lineNumber());
            if (!layout) {
                return layout.error();
            }
            if (namedChosen && layout.value().time != SourceLayout::Time::Named) {
                return notANamedBlock(headerLines[1], line, reader.lineNumber());
            }
            namedChosen = layout.value().time == SourceLayout::Time::Named;
            if (options.times != ShownTimes::AsGiven && !layout.value().hasZones()) {
                // Worded for every front: each names its own way back to the times as written.
                RunError failure = subscriptOutOfRange(
                    reader.lineNumber(),
                    "showing times in " + shownTimesDescription(options.times) +
                        " needs a time-zone column (tz_cd), and " +
                        (namedChosen ? "this block has none" : "the older layout has none"));
                failure.cause = ErrorCause::TimesNeedZones;
                return failure;
            }
            nameFlowColumn(result.flowColumn, layout.value().flowColumn);
            if (options.hydrograph != nullptr) {
                nameBlock(*options.hydrograph, comments, layout.value(), line);
                comments.clear();
            }
            parser.emplace(std::move(layout.value()), options.times);
        }
        if (pendingBlankLine != 0) {
            // Blanks and TABs enough for every field still read as a record that fails.
            FlowRecord blank;
            if (Status done = parser->parse(pendingBlank, pendingBlankLine, blank); !done) {
                if (done.error().number == kSubscriptOutOfRange) {
                    return subscriptOutOfRange(pendingBlankLine, "empty line among the readings");
                }
                return done.error();
            }
        }
        if (Status done = parser->parse(line, reader.lineNumber(), record); !done) {
            if (options.skipMissing && done.error().cause == ErrorCause::ReadingWithoutFlow) {
                ++result.withoutFlow;
                continue;
            }
            return done.error();
        }

        if (!statistics.add(record) && result.outOfOrder++ == 0) {
            result.firstOutOfOrderLine = reader.lineNumber();
        }
        if (options.hydrograph != nullptr) {
            options.hydrograph->add(record.station, record.timestamp, record.flowValue);
        }
        if (result.recordCount == 0) {
            result.firstStation.assign(record.station);
            if (outputs.date != nullptr && !outputs.date->append(dateHeader(record.station))) {
                return outputError();
            }
        } else if (!sameBytes(record.station, result.firstStation)) {
            lastIsFirstStation = false;
            result.lastStation.assign(record.station);
        } else {
            lastIsFirstStation = true;
        }
        ++result.recordCount;
        if (outputs.vask != nullptr && !appendVaskRow(*outputs.vask, record)) {
            return outputError();
        }
        if (dateRows && !dateRows->append(record)) {
            return outputError();
        }
    }

    // Blank lines at the end are padding, so a blank "definition line" there leaves the
    // column-name line the last line too.
    if (blocks > 1 && !parser &&
        (headerLinesSeen == 1 || (headerLinesSeen == 2 && isBlankLine(headerLines[1])))) {
        return subscriptOutOfRange(columnNameLine,
                                   "a column-name line ends the file, with no readings after it");
    }
    if (result.recordCount == 0 && result.withoutFlow > 0) {
        return subscriptOutOfRange(reader.lineNumber() + 1, "no data records: none of the " +
                                                                std::to_string(result.withoutFlow) +
                                                                " readings has a flow value");
    }
    if (result.recordCount == 0 && headerLinesSeen == 0 && !lastCommentBeforeHeaders.empty()) {
        return subscriptOutOfRange(reader.lineNumber() + 1,
                                   "no data records, only comment lines: " +
                                       quoteForMessage(lastCommentBeforeHeaders, 120));
    }
    if (result.recordCount == 0 && headerLinesSeen == 2 && !parser &&
        readingInPlaceOfDefinition(headerLines[0])) {
        return definitionMissing();
    }
    if (result.recordCount == 0) {
        return subscriptOutOfRange(reader.lineNumber() + 1,
                                   "no data records: the file ends before its first record");
    }
    if (lastIsFirstStation) {
        result.lastStation = result.firstStation;
    }
    result.figures = statistics.texts();
    result.hasSkip = statistics.hasSkip();
    result.skipStart = statistics.skipStart();
    result.skipEnd = statistics.skipEnd();
    return result;
}

} // namespace

Result<PassResult> convertLines(LineReader& reader, const PassOutputs& outputs,
                                const PassOptions& options) {
    auto result = convertEveryLine(reader, outputs, options);
    if (!result) {
        if (Status done = reader.source().failureInRest(); !done) {
            return done.error();
        }
    }
    return result;
}

} // namespace zur
