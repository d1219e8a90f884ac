// SPDX-License-Identifier: Apache-2.0
#pragma once
// The reader of tab-separated sources, in either layout (source_layout.h): it finds the blocks
// and their header lines, chooses each block's layout at its first reading, and hands each
// reading on to a reading sink (readings.h), in the file's order.
//
// Comment lines ("#" first) are never readings, and neither are blank lines before a file's
// first header line; the first two other lines are the header lines; every later line is a
// reading, except blank lines at the very end. A last reading without a line end that has fewer
// fields than its block's column-definition line was cut short: in the named layout that is an
// error, and a whole one is converted with a warning (the archive ends every line; the older
// layout's files often end without, and convert so without a word). In the named layout a file may
// hold several blocks, one per site, as the archive writes them: a line whose first field is that
// of the block's column-name line is the next block's column-name line, and each block chooses its
// columns afresh; a block without readings is passed over. The first line that is no reading
// stops the reader with its error.

#include "conversion/flow_record.h"
#include "conversion/line_kind.h"
#include "conversion/readings.h"
#include "conversion/time_zone.h"
#include "runtime/byte_scan.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

struct TabReadOptions {
    /// Take the flow from the column of this name on the column-name line.
    std::string flowColumn;
    /// How times are shown; other than as written, every block needs a zone column.
    ShownTimes times = ShownTimes::AsGiven;
    /// Read the site's name and the flow's description from each block's comment lines.
    bool namesForPicture = false;
    /// The parameter whose column holds the flow in the named layout; empty: discharge.
    std::string parameter{};
};

class TabReader {
public:
    TabReader(LineReader& lines, TabReadOptions options);

    /// Reads every line to the end of the source, or to the first that is no reading.
    template <ReadingSink Sink> Status read(Sink& sink);

    /// Once read() is done: why the source holds no reading (error 9 naming what it holds
    /// instead), or why it ends where it does; done when it ends well.
    Status finish() const;
    /// Once read() is done: the source holds no reading but is otherwise whole (its header
    /// lines, or comment lines alone: a download of a period without data).
    bool endedWithoutReadings() const;

    /// The line after the last one read.
    std::int64_t endLine() const { return lineNumber() + 1; }

    /// For a source read in blocks (tab_blocks.h): the lines from here on come from `lines`,
    /// numbered after `lineBase`; or, with none, the lines up to `lineBase` were read elsewhere.
    void continueOver(LineReader& lines, std::int64_t lineBase) {
        lines_ = &lines;
        lineBase_ = lineBase;
    }
    void continueAfter(std::int64_t lineBase) {
        lines_ = nullptr;
        lineBase_ = lineBase;
    }

    /// What a line in the middle of a block's readings is read by, and under which rules: a
    /// line that is no comment, no blank and (in the named layout) no new block's first, and
    /// that has its line end, is read as read() would, by that parser alone.
    struct ReadingRules {
        std::int64_t layout = 0; // counts the layouts chosen: the same rules while it stays
        std::optional<FlowRecordParser> parser;
        std::string blockKey;
        bool named = false;
        bool isReading(std::string_view line) const {
            return !isCommentLine(line) && !isBlankLine(line) &&
                   !(named && startsBlockOf(line, blockKey));
        }
    };
    /// The rules in force: a line read next by them is read as read() would, when inReadings().
    ReadingRules rules() const { return ReadingRules{layouts_, parser_, blockKey_, namedChosen_}; }
    std::int64_t layouts() const { return layouts_; }
    bool inReadings() const { return inReadings_; }
    /// A reading parsed by rules() that still hold, on line `line`: handed to the sink as
    /// read() would hand it.
    template <ReadingSink Sink>
    Status takeParsed(Sink& sink, const FlowRecord& record, std::int64_t line, bool withoutFlow);
    /// The same for a reading with a flow that a block's parse found of the station of the
    /// reading with a flow before it, for a sink that can take it so.
    template <class Sink>
    Status takeParsedOfSameStation(Sink& sink, const FlowRecord& record, std::int64_t line) {
        ++readings_;
        return sink.takeOfSameStation(record, line);
    }

    static bool startsBlockOf(std::string_view line, std::string_view key) {
        return !key.empty() && sameBytes(line.substr(0, line.find('\t')), key);
    }

    /// What a front says after the figures of a source that converted, one line each.
    std::vector<std::string>& warnings() { return warnings_; }

private:
    enum class LineUse { PassedOver, Reading, FirstOfBlock };

    /// Every line but the usual reading in the middle of a block.
    Result<LineUse> otherLine(std::string_view line);
    Status firstLine(std::string_view line);
    void commentLine(std::string_view line);
    Status headerLine(std::string_view line);
    void blankLine(std::string_view line);
    void blockStart(std::string_view line);
    Status firstReading(std::string_view line);
    Status readingAfterBlanks();
    Status unendedReading(std::string_view line);
    Status unreadLine(LineStatus status) const;

    bool startsBlock(std::string_view line) const { return startsBlockOf(line, blockKey_); }
    std::int64_t lineNumber() const {
        return lineBase_ + (lines_ != nullptr ? lines_->lineNumber() : 0);
    }
    bool readingInPlaceOfDefinition(std::string_view next) const;
    bool endsInColumnNameLine() const;
    RunError definitionMissing() const;
    void nameBlock(const SourceLayout& layout, std::string_view firstReading);

    LineReader* lines_;         // none once the lines read so far came from elsewhere
    std::int64_t lineBase_ = 0; // lines before the first of lines_
    TabReadOptions options_;
    std::optional<FlowRecordParser> parser_; // once the block's layout is known
    std::int64_t layouts_ = 0;
    // A line in the middle of a block's readings, with no blank line pending before it: only a
    // comment, a blank line or (in the named layout) a new block's first line is not a reading.
    bool inReadings_ = false;
    std::int64_t readings_ = 0; // handed on, with a flow or without

    std::string headerLines_[2];
    int headerLinesSeen_ = 0;
    std::int64_t blocks_ = 0;
    std::int64_t columnNameLine_ = 0;
    std::int64_t definitionLineNumber_ = 0;
    // The first field of the block's column-name line, while a line that repeats it can begin
    // a new block: in the named layout, and before a block's first reading.
    std::string blockKey_;
    // Chosen by a block with readings: later blocks must be named too, and only a file of the
    // named layout has them.
    bool namedChosen_ = false;
    std::string lastCommentBeforeHeaders_; // the archive's reply when nothing matched says why
    // Comment lines since the last block's first reading, for the picture to name the next one.
    std::vector<std::string> comments_;
    std::string pendingBlank_; // the first of a run of blank lines: a reading only if one follows
    std::int64_t pendingBlankLine_ = 0;

    // The facts of the block in hand, and the texts they are views of.
    BlockFacts facts_;
    std::string flowColumn_;
    std::string parameterCode_;
    std::string station_;
    std::string siteName_;
    std::string flowDescription_;

    std::vector<std::string> warnings_;
};

template <ReadingSink Sink> Status TabReader::read(Sink& sink) {
    LineReader& lines = *lines_;
    const std::int64_t base = lineBase_;
    FlowRecord record;
    std::string_view line;
    for (;;) {
        const LineStatus status = lines.next(line);
        if (status != LineStatus::Line) {
            return status == LineStatus::End ? Status() : unreadLine(status);
        }
        if (!inReadings_ || isCommentLine(line) || isBlankLine(line) ||
            (namedChosen_ && startsBlock(line)) || lines.lineUnended()) {
            auto use = otherLine(line);
            if (!use) {
                return use.error();
            }
            if (use.value() == LineUse::PassedOver) {
                continue;
            }
            if (use.value() == LineUse::FirstOfBlock) {
                sink.beginBlock(facts_);
            }
        }
        ++readings_;
        const std::int64_t number = base + lines.lineNumber();
        if (Status parsed = parser_->parse(line, number, record); !parsed) {
            if (parsed.error().cause != ErrorCause::ReadingWithoutFlow) {
                return parsed;
            }
            if (Status left = sink.takeWithoutFlow(record, number, parsed.error()); !left) {
                return left;
            }
            continue;
        }
        if (Status taken = sink.take(record, number); !taken) {
            return taken;
        }
    }
}

template <ReadingSink Sink>
Status TabReader::takeParsed(Sink& sink, const FlowRecord& record, std::int64_t line,
                             bool withoutFlow) {
    ++readings_;
    if (!withoutFlow) {
        return sink.take(record, line);
    }
    // The parse failed at its last step, which tells the same again with the line's number.
    FlowRecord kept = record;
    const Status why = readFlowText(line, kept);
    return sink.takeWithoutFlow(kept, line, why.error());
}

} // namespace zur
