// SPDX-License-Identifier: Apache-2.0
#include "conversion/tab_reader.h"

#include "conversion/block_comments.h"
#include "conversion/source_layout.h"

#include <utility>

namespace zur {

// Only a pointer to `lines` is kept, so the line reader must outlive this reader.
TabReader::TabReader(LineReader& lines, TabReadOptions options)
    : lines_(&lines), options_(std::move(options)) {}

Status TabReader::unreadLine(LineStatus status) const {
    // A line over the limit gets its own message at its line number; any other status is the line
    // reader's own failure.
    if (status == LineStatus::TooLong) {
        return subscriptOutOfRange(lineNumber(), "not a data line: longer than 1 MiB");
    }
    return lines_->readFailure();
}

Result<TabReader::LineUse> TabReader::otherLine(std::string_view line) {
    // Line one is checked for UTF-16 and packed formats before anything else, even when it reads
    // as a comment.
    if (lineNumber() == 1) {
        if (Status done = firstLine(line); !done) {
            return done.error();
        }
    }
    // Comment lines are passed over anywhere: before the headers, between them and among the
    // readings.
    if (isCommentLine(line)) {
        commentLine(line);
        return LineUse::PassedOver;
    }
    if (blocks_ == 0 && isBlankLine(line)) {
        return LineUse::PassedOver; // as comment lines are: a blank between them is no header
    }
    // The next two lines that are neither comments nor leading blanks become the column names and
    // the definitions. After a block start only the definitions remain, and a blank line there is
    // taken as that line.
    if (headerLinesSeen_ < 2) {
        if (Status done = headerLine(line); !done) {
            return done.error();
        }
        return LineUse::PassedOver;
    }
    // A blank among readings is only noted here. Blanks at the end are padding, and only a reading
    // after them decides whether they are at fault.
    if (isBlankLine(line)) {
        blankLine(line);
        return LineUse::PassedOver;
    }
    // New blocks are looked for only in the named layout or before any layout is chosen; in the
    // classic layout such a line is read as a reading.
    if ((namedChosen_ || !parser_) && startsBlock(line)) {
        // A blank line before a new block's column-name line fails, reported at the first blank of
        // the run.
        if (pendingBlankLine_ != 0) {
            return subscriptOutOfRange(pendingBlankLine_, "empty line among the readings");
        }
        blockStart(line);
        return LineUse::PassedOver;
    }
    LineUse use = LineUse::Reading;
    // The first reading after the headers chooses the layout and builds the parser.
    if (!parser_) {
        if (Status done = firstReading(line); !done) {
            return done.error();
        }
        use = LineUse::FirstOfBlock;
    }
    if (pendingBlankLine_ != 0) {
        if (Status done = readingAfterBlanks(); !done) {
            return done.error();
        }
    }
    if (lines_->lineUnended()) {
        if (Status done = unendedReading(line); !done) {
            return done.error();
        }
    }
    // The block taker hands out a block's parsed readings only while this is set.
    inReadings_ = true;
    return use;
}

Status TabReader::firstLine(std::string_view line) {
    if (isUtf16Line(line)) {
        return typeMismatch(1, "the file is UTF-16 text; save it as plain text (UTF-8 or "
                               "Latin-1)");
    }
    if (const std::string_view packed = packedFormatOf(line); !packed.empty()) {
        return typeMismatch(1, "the file is " + std::string(packed) +
                                   ", not a ZUR file: unpack it first");
    }
    return {};
}

void TabReader::commentLine(std::string_view line) {
    // Keeps the last comment before the headers whose text after its first character is not blank,
    // for the message given for a file of comments only.
    if (headerLinesSeen_ == 0 && !isBlankLine(line.substr(1))) {
        lastCommentBeforeHeaders_.assign(line);
    }
    constexpr std::size_t kCommentsKept = 256;
    // At most 256 comments are kept, and only when names for a picture are wanted.
    if (options_.namesForPicture && comments_.size() < kCommentsKept) {
        comments_.emplace_back(line);
    }
}

Status TabReader::headerLine(std::string_view line) {
    // The block count, column-name line and key are set here only for the first block; blockStart
    // sets them for later ones.
    if (headerLinesSeen_ == 0) {
        ++blocks_;
        columnNameLine_ = lineNumber();
        blockKey_.assign(line.substr(0, line.find('\t')));
    }
    if (isMarkupLine(line)) {
        return subscriptOutOfRange(lineNumber(), "the file looks like a web page, not a "
                                                 "ZUR file: save the download as text");
    }
    // This is set on both header lines, so it ends on the definition line's number.
    definitionLineNumber_ = lineNumber();
    headerLines_[headerLinesSeen_++].assign(line);
    return {};
}

void TabReader::blankLine(std::string_view line) {
    // Only the first blank of a run is kept, so errors name that one.
    if (pendingBlankLine_ == 0) {
        pendingBlankLine_ = lineNumber();
        pendingBlank_.assign(line);
    }
    // Leaving the readings makes a block parsed ahead be read again line by line.
    inReadings_ = false;
}

void TabReader::blockStart(std::string_view line) {
    ++blocks_;
    columnNameLine_ = lineNumber();
    headerLines_[0].assign(line);
    // The start line is the new column-name line, so the next header line read is the definitions.
    headerLinesSeen_ = 1;
    // Dropping the parser makes the next reading choose a layout anew.
    parser_.reset();
    inReadings_ = false;
}

// A file without its definition line has its first reading where that line should be: as many
// fields as the line after it (or, with no line after it, the column names).
bool TabReader::readingInPlaceOfDefinition(std::string_view next) const {
    // Example: a five-field name line, a five-field second line that is no definition, and a
    // five-field line after it mean a missing definition line. Lines of one field never match.
    return !isColumnDefinitionLine(headerLines_[1]) && fieldCount(next) > 1 &&
           fieldCount(headerLines_[1]) == fieldCount(next);
}

RunError TabReader::definitionMissing() const {
    return subscriptOutOfRange(definitionLineNumber_,
                               "the column-definition line (such as 5s 15s 20d 14n) is "
                               "missing: this line, after the column names, is a reading");
}

Status TabReader::firstReading(std::string_view line) {
    // Without its definition line the file's first reading would be taken for one.
    if (readingInPlaceOfDefinition(line)) {
        return definitionMissing();
    }
    // Both header lines and this reading decide the layout, and its errors name this reading's
    // line.
    auto layout = chooseLayout(headerLines_[0], headerLines_[1], line, options_.flowColumn,
                               lineNumber(), options_.parameter);
    if (!layout) {
        return layout.error();
    }
    const bool named = layout.value().time == SourceLayout::Time::Named;
    // Once a block is named, every later block must be named too; the classic layout has no
    // blocks, so notANamedBlock gives the reason.
    if (namedChosen_ && !named) {
        return notANamedBlock(headerLines_[1], line, lineNumber());
    }
    namedChosen_ = named;
    // Times shown other than as written need each reading's zone, which only a zone column gives.
    if (options_.times != ShownTimes::AsGiven && !layout.value().hasZones()) {
        // Worded for every front: each names its own way back to the times as written.
        RunError failure = subscriptOutOfRange(
            lineNumber(), "showing times in " + shownTimesDescription(options_.times) +
                              " needs a time-zone column (tz_cd), and " +
                              (namedChosen_ ? "this block has none" : "the older layout has none"));
        failure.cause = ErrorCause::TimesNeedZones;
        return failure;
    }
    flowColumn_ = layout.value().flowColumn;
    parameterCode_ = layout.value().parameterCode;
    // Cleared so that a block without names does not carry over the last block's.
    siteName_.clear();
    flowDescription_.clear();
    station_.clear();
    if (options_.namesForPicture) {
        nameBlock(layout.value(), line);
        // Comments are cleared after naming, so the next block gathers its own.
        comments_.clear();
    }
    facts_ = BlockFacts{flowColumn_, parameterCode_,   siteName_,
                        station_,    flowDescription_, layout.value().hasZones()};
    parser_.emplace(std::move(layout.value()), options_.times);
    // Each chosen layout raises this count. The block taker compares it with the count it last
    // published to know when to send new rules to the parsing threads.
    ++layouts_;
    return {};
}

void TabReader::nameBlock(const SourceLayout& layout, std::string_view firstReading) {
    if (comments_.empty() || layout.time != SourceLayout::Time::Named) {
        return;
    }
    const std::vector<std::string_view> fields = splitFields(firstReading);
    const auto field = [&](int i) {
        // A field index of -1, or one beyond the reading, gives an empty field.
        return i >= 0 && i < static_cast<int>(fields.size()) ? fields[i] : std::string_view();
    };
    const std::string_view station = field(layout.stationField);
    BlockNames names =
        namesFromComments(comments_, field(layout.agencyField), station, layout.flowColumn);
    station_.assign(station);
    siteName_ = std::move(names.siteName);
    flowDescription_ = std::move(names.flowDescription);
}

Status TabReader::readingAfterBlanks() {
    // Blanks and TABs enough for every field still read as a record that fails.
    FlowRecord blank;
    // The pending blank line is parsed as a record under the parser now in force.
    const Status done = parser_->parse(pendingBlank_, pendingBlankLine_, blank);
    const std::int64_t blankLine = pendingBlankLine_;
    // Cleared first, so the same blank is reported at most once.
    pendingBlankLine_ = 0;
    if (!done) {
        // Too few fields marks a truly empty line, reported at the blank's own line. Any other
        // failure stands as parse gave it.
        if (done.error().cause == ErrorCause::TooFewFields) {
            return subscriptOutOfRange(blankLine, "empty line among the readings");
        }
        return done;
    }
    return {};
}

Status TabReader::unendedReading(std::string_view line) {
    // The classic layout takes an unended last line as it is.
    if (!namedChosen_) {
        return {};
    }
    const std::size_t fields = fieldCount(line);
    const std::size_t defined = fieldCount(headerLines_[1]);
    // Example: 3 fields where the definition line has 6 is a cut reading and fails, while 6 or
    // more passes with a warning.
    if (fields < defined) {
        return subscriptOutOfRange(lineNumber(),
                                   "the file ends inside a reading: " + std::to_string(fields) +
                                       (fields == 1 ? " field" : " fields") +
                                       " where the column-definition line has " +
                                       std::to_string(defined) + " (was the download cut short?)");
    }
    warnings_.push_back("Warning: line " + std::to_string(lineNumber()) +
                        ": the file ends without a line end; if the download was cut short, its "
                        "last reading may be cut too");
    return {};
}

bool TabReader::endedWithoutReadings() const {
    // True exactly when finish would fail with one of its two messages that there are no data
    // records, not with a column-name line at the end or a missing definition line.
    return readings_ == 0 && !endsInColumnNameLine() &&
           !(headerLinesSeen_ == 2 && !parser_ && readingInPlaceOfDefinition(headerLines_[0]));
}

bool TabReader::endsInColumnNameLine() const {
    // Only a later block can end in its column-name line; in the first block that case is a file
    // with no readings.
    return blocks_ > 1 && !parser_ &&
           (headerLinesSeen_ == 1 || (headerLinesSeen_ == 2 && isBlankLine(headerLines_[1])));
}

Status TabReader::finish() const {
    // Blank lines at the end are padding, so a blank "definition line" there leaves the
    // column-name line the last line too.
    if (endsInColumnNameLine()) {
        return subscriptOutOfRange(columnNameLine_,
                                   "a column-name line ends the file, with no readings after it");
    }
    // Any reading taken makes the file's end acceptable.
    if (readings_ > 0) {
        return {};
    }
    // A file of comments only quotes its last comment that is not blank.
    if (headerLinesSeen_ == 0 && !lastCommentBeforeHeaders_.empty()) {
        return subscriptOutOfRange(endLine(), "no data records, only comment lines: " +
                                                  quoteForMessage(lastCommentBeforeHeaders_, 120));
    }
    // Two header lines and no reading, where the second header line was a reading in place of the
    // definitions, fails as a missing definition line.
    if (headerLinesSeen_ == 2 && !parser_ && readingInPlaceOfDefinition(headerLines_[0])) {
        return definitionMissing();
    }
    return subscriptOutOfRange(endLine(), "no data records: the file ends before its first record");
}

} // namespace zur
