// SPDX-License-Identifier: Apache-2.0
#pragma once
// A tab-separated source read in large blocks whose readings are parsed on a few threads side by
// side, then handed on in file order on the calling thread. What a line in the middle of a
// block's readings is does not hang on the lines before it, only on the block's layout in force:
// a block is parsed under the layout the calling thread last chose and, where another is in
// force at its start (or no reading is, as after a blank line), read again line by line.
// Whatever a block's parse is not sure of (a comment, a blank line, a new block's first line,
// a line that is no record, the last line without its end) is left from there to the
// line-by-line way, which tells the same as reading the whole source so would.
//
// For a sink that writes both outputs' rows as it takes the readings (the pass), the parse also
// writes the rows of its block's readings ahead, and the sink appends them as they stand in
// place of writing each: they are what it would write, since it writes every reading it takes
// as it is.

#include "conversion/output_files.h"
#include "conversion/tab_reader.h"
#include "runtime/line_blocks.h"

#include <mutex>
#include <vector>

namespace zur {

struct TabBlock {
    LineBlock lines;
    TabReader::ReadingRules rules; // in force at its start, as guessed
    // What its parse found in its first `parsed` bytes, `lineCount` lines, one reading a line
    // (a flow with no digit marked so); the rest is for the line-by-line way.
    // Aligned so that what the pass reads of a reading whose rows were written ahead (its
    // flags and the record's first fields) lies in one cache line.
    struct alignas(64) Reading {
        bool withoutFlow = false;
        // Where rows are written ahead: of the station of the block's reading with a flow
        // before it (the block's first has none).
        bool sameStation = false;
        FlowRecord record;
    };
    std::vector<Reading> readings;
    RowsAhead rows; // of its readings with a flow, where the sink wants them
    std::size_t parsed = 0;
    std::int64_t lineCount = 0;
    bool taken = false; // read line by line before the blocks went round
};

void parseTabBlock(TabBlock& block);

/// A sink that writes the rows of the readings it takes, and can take them written ahead.
template <class T>
concept RowsAheadSink = requires(T& sink, const T& constSink, RowsAhead& rows,
                                 const FlowRecord& record, std::int64_t line) {
    constSink.wantRows(rows);
    sink.beginRowsAhead(rows);
    { sink.endRowsAhead() } -> std::same_as<Status>;
    { sink.takeOfSameStation(record, line) } -> std::same_as<Status>;
};

/// The blocks' readings handed on in order, with the lines the parse left read by `reader`.
template <ReadingSink Sink> class TabBlockTaker {
    static constexpr std::size_t kFetchAhead = 8;

public:
    TabBlockTaker(TabReader& reader, Sink& sink) : reader_(reader), sink_(sink) {}

    Status byLines(LineReader& lines) {
        reader_.continueOver(lines, linesBefore_);
        const Status read = reader_.read(sink_);
        linesBefore_ += lines.lineNumber();
        reader_.continueAfter(linesBefore_);
        return read;
    }
    Status byLines(std::string_view bytes) {
        MemoryByteSource source(bytes);
        LineReader lines(source, false);
        return byLines(lines);
    }

    /// The first block is read line by line, for its layout to be the one the others assume.
    Status first(TabBlock& block) {
        block.taken = true;
        const Status read = byLines(block.lines.text());
        publish();
        return read;
    }
    void assume(TabBlock& block) {
        block.taken = false;
        if constexpr (RowsAheadSink<Sink>) {
            sink_.wantRows(block.rows);
        }
        std::lock_guard lock(mutex_);
        block.rules = inForce_;
    }
    Status take(TabBlock& block) {
        const Status taken = takeReadings(block);
        if (taken) {
            publish();
        }
        return taken;
    }

private:
    Status takeReadings(TabBlock& block) {
        if (block.taken) {
            return {};
        }
        if (!block.rules.parser || block.rules.layout != reader_.layouts() ||
            !reader_.inReadings()) {
            return byLines(block.lines.text());
        }
        const bool written = rowsAhead(block);
        const std::size_t count = block.readings.size();
        for (std::size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
            // The block was parsed on another core: its readings are fetched ahead of their turn,
            // and the texts the pass reads of them; where their rows were written ahead, only
            // their first cache line is read (a new station's text, seldom).
            if (!written && i + kFetchAhead < count) {
                const FlowRecord& ahead = block.readings[i + kFetchAhead].record;
                __builtin_prefetch(ahead.station.data());
                __builtin_prefetch(ahead.flowText.data());
            }
            if (i + 2 * kFetchAhead < count) {
                const char* const ahead =
                    reinterpret_cast<const char*>(&block.readings[i + 2 * kFetchAhead]);
                const std::size_t read = written ? 64 : sizeof(TabBlock::Reading);
                for (std::size_t at = 0; at < read; at += 64) {
                    __builtin_prefetch(ahead + at);
                }
            }
#endif
            const TabBlock::Reading& reading = block.readings[i];
            const std::int64_t line = linesBefore_ + static_cast<std::int64_t>(i) + 1;
            if (Status taken =
                    written && reading.sameStation
                        ? takeOfSameStation(reading.record, line)
                        : reader_.takeParsed(sink_, reading.record, line, reading.withoutFlow);
                !taken) {
                // The rows of the readings before go out first, and fail first, as they would.
                if (Status rows = endRowsAhead(written); !rows) {
                    return rows;
                }
                return taken;
            }
        }
        if (Status rows = endRowsAhead(written); !rows) {
            return rows;
        }
        linesBefore_ += block.lineCount;
        reader_.continueAfter(linesBefore_);
        if (block.parsed == block.lines.size) {
            return {};
        }
        return byLines(block.lines.text().substr(block.parsed));
    }

    bool rowsAhead(const TabBlock& block) {
        if constexpr (RowsAheadSink<Sink>) {
            if (block.rows.wanted()) {
                sink_.beginRowsAhead(block.rows);
                return true;
            }
        }
        return false;
    }
    Status takeOfSameStation(const FlowRecord& record, std::int64_t line) {
        if constexpr (RowsAheadSink<Sink>) {
            return reader_.takeParsedOfSameStation(sink_, record, line);
        } else {
            return reader_.takeParsed(sink_, record, line, false);
        }
    }
    Status endRowsAhead(bool ahead) {
        if constexpr (RowsAheadSink<Sink>) {
            if (ahead) {
                return sink_.endRowsAhead();
            }
        }
        return {};
    }

    // The rules for the reading thread to parse the next blocks under, when they changed.
    void publish() {
        if (reader_.layouts() == published_) {
            return;
        }
        published_ = reader_.layouts();
        TabReader::ReadingRules rules = reader_.rules();
        std::lock_guard lock(mutex_);
        inForce_ = std::move(rules);
    }

    TabReader& reader_;
    Sink& sink_;
    std::int64_t linesBefore_ = 0;
    std::int64_t published_ = 0;
    std::mutex mutex_;
    TabReader::ReadingRules inForce_;
};

/// Blocks of a quarter of a megabyte: each reading kept for the taking thread is some four
/// times its line, and six blocks in hand stay within the memory of the other forms.
inline LineBlocks tabBlocks() {
    return LineBlocks{std::size_t{256} << 10};
}

/// As reader.read(sink) over `lines` (which has given no line yet), with the times as written.
template <ReadingSink Sink>
Status readTabInBlocks(LineReader& lines, TabReader& reader, Sink& sink, const LineBlocks& blocks) {
    TabBlockTaker<Sink> taker(reader, sink);
    return readLinesInBlocks<TabBlock>(lines, taker, blocks, parseTabBlock);
}

} // namespace zur
