// SPDX-License-Identifier: Apache-2.0
#include "conversion/csv_blocks.h"

#include "conversion/csv_lines.h"
#include "conversion/csv_reader.h"
#include "conversion/line_kind.h"
#include "conversion/service_time.h"
#include "runtime/batch_queue.h"
#include "runtime/byte_scan.h"
#include "runtime/ordered_jobs.h"
#include "runtime/platform.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zur {

namespace {

constexpr std::size_t kSmallestBlock = 64;
// Read ahead to tell a small source, within what a line reader holds anyway.
constexpr std::size_t kSmallSource = (std::size_t{256} << 10) - 3;
constexpr std::size_t kMostThreads = 4;
constexpr std::size_t kFetchAhead = 8;

struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
    std::optional<CsvHeader> assumed; // the header in force at its start, as guessed
    // What its parse found in its first `parsed` bytes, `lines` lines: the readings (their
    // lines counted from the block's start) and the header lines, each before the reading of
    // its index. The rest is for the line-by-line way.
    std::vector<ServiceReading> readings;
    std::vector<ServiceReadingTimes> times; // of each reading, read here rather than where taken
    std::vector<std::pair<std::size_t, CsvHeader>> headers;
    std::size_t parsed = 0;
    std::int64_t lines = 0;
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
        const char* const begin = block_.bytes.get();
        const char* const end = begin + block_.size;
        const char* at = begin;
        std::int64_t line = 0;
        while (at < end) {
            const char* const stop = findLineEnd(at, end);
            const auto length = static_cast<std::size_t>(stop - at);
            if (length > LineReader::kMaxLineLength ||
                !take(std::string_view(at, length), line + 1)) {
                break;
            }
            ++line;
            at = stop == end
                     ? end
                     : stop + ((stop[0] == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1);
        }
        block_.parsed = static_cast<std::size_t>(at - begin);
        block_.lines = line;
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
            block_.headers.emplace_back(block_.readings.size(), *header_);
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
        block_.readings.push_back(reading);
        ServiceReadingTimes& times = block_.times.emplace_back();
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

// The source from where the blocks stopped: the bytes read and in no block, then the failure
// that stopped the reading, or else the rest of the source.
class RestOfSource final : public ByteSource {
public:
    RestOfSource(std::string_view held, const std::optional<RunError>& failure, LineReader& reader)
        : held_(held), failure_(failure), reader_(reader) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        if (!held_.empty()) {
            const std::size_t count = std::min(size, held_.size());
            std::memcpy(buffer, held_.data(), count);
            held_.remove_prefix(count);
            return count;
        }
        if (failure_) {
            return *failure_;
        }
        return reader_.readBytes(buffer, size);
    }

private:
    std::string_view held_;
    const std::optional<RunError>& failure_;
    LineReader& reader_;
};

// The source cut into blocks that end at a line feed, read one after another.
class BlockSource {
public:
    BlockSource(LineReader& reader, std::size_t bytes) : reader_(reader), bytes_(bytes) {}

    /// The next block, read into `block`; false once the source is read to its end or where
    /// the rest is for the line-by-line way (rest()).
    bool next(Block& block);
    bool atEnd() const { return atEnd_; }
    /// Where blocks stopped before the end: a line that no block holds, or a read that failed.
    bool stopped() const { return stopped_; }
    RestOfSource rest() { return RestOfSource(held_, failure_, reader_); }

private:
    LineReader& reader_;
    const std::size_t bytes_;
    std::string held_; // read after the last block's last line feed
    std::optional<RunError> failure_;
    bool first_ = true;
    bool atEnd_ = false;
    bool stopped_ = false;
};

bool BlockSource::next(Block& block) {
    if (atEnd_ || stopped_) {
        return false;
    }
    const std::size_t wanted = bytes_;
    if (block.capacity < wanted) {
        block.bytes.reset(new char[wanted]); // not zeroed: only what is read is touched
        block.capacity = wanted;
    }
    char* const bytes = block.bytes.get();
    std::memcpy(bytes, held_.data(), held_.size());
    std::size_t size = held_.size();
    held_.clear();
    while (size < wanted) {
        const Result<std::size_t> got = reader_.readBytes(bytes + size, wanted - size);
        if (!got) {
            failure_ = got.error();
            break;
        }
        if (got.value() == 0) {
            atEnd_ = true;
            break;
        }
        size += got.value();
    }
    if (first_) {
        first_ = false;
        if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
            std::memmove(bytes, bytes + 3, size - 3);
            size -= 3;
        }
    }
    if (failure_) {
        held_.assign(bytes, size);
        stopped_ = true;
        return false;
    }
    if (!atEnd_) {
        const std::size_t lineFeed = std::string_view(bytes, size).rfind('\n');
        if (lineFeed == std::string_view::npos) {
            held_.assign(bytes, size);
            stopped_ = true;
            return false;
        }
        held_.assign(bytes + lineFeed + 1, size - lineFeed - 1);
        size = lineFeed + 1;
    }
    block.size = size;
    return true;
}

// The header line a block's first line is, where it is one.
std::optional<CsvHeader> headerOf(const Block& block) {
    const std::string_view bytes(block.bytes.get(), block.size);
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

// The blocks' readings handed on in order, with the lines the parse left read line by line.
class BlockTaker {
public:
    explicit BlockTaker(ServiceReadingSink& sink) : sink_(sink) {}

    Status take(Block& block) {
        if (block.assumed != lines_.header()) {
            return byLines(std::string_view(block.bytes.get(), block.size));
        }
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
        linesBefore_ += block.lines;
        if (block.parsed == block.size) {
            return {};
        }
        return byLines(
            std::string_view(block.bytes.get() + block.parsed, block.size - block.parsed));
    }

    Status byLines(std::string_view bytes) {
        MemoryByteSource source(bytes);
        return byLines(source);
    }
    Status byLines(ByteSource& source) {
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
    CsvLines lines_;
    std::int64_t linesBefore_ = 0;
};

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

// The source's blocks after the first read on a thread of their own, parsed on `threads` more
// and taken here in order.
Status takeInBlocks(BlockSource& source, Block& first, BlockTaker& taker, std::size_t threads) {
    HeaderInForce header(headerOf(first));
    // The first block is one of those that go round. The pool is ended first, since its
    // threads may still be parsing blocks where the taking stopped early.
    BatchQueue<Block> blocks(threads + 2);
    OrderedJobs<Block> jobs(threads, parseBlock);
    Block* const spare = blocks.empty();
    std::swap(*spare, first);
    jobs.submit(spare);
    std::thread reading([&] {
        while (Block* block = blocks.empty()) {
            if (!source.next(*block)) {
                break;
            }
            // Pages saved one after another bring the same header line again.
            block->assumed = header.get();
            jobs.submit(block);
        }
        jobs.close();
    });
    Status status;
    std::optional<CsvHeader> seen;
    while (Block* block = jobs.next()) {
        status = taker.take(*block);
        if (!status) {
            break;
        }
        if (taker.header() != seen) {
            seen = taker.header();
            header.set(seen);
        }
        blocks.giveBack(block);
    }
    blocks.stop();
    reading.join();
    return status;
}

bool worthThreads(const CsvBlocks& blocks) {
    // Parsing blocks side by side costs more in all than reading the lines one after another:
    // worth it where the machine has cores besides those taking the readings and the pass.
    return !blocks.byLines && (blocks.threads != 0 || usableProcessors() >= 4);
}

// A small source, as most are, is read line by line where its lines already lie. One whose
// read fails this soon is read in blocks, which hand on every line before the failure, as
// reading it line by line from the start would.
bool isSmall(LineReader& reader, std::size_t blockBytes) {
    const std::size_t small = std::min(blockBytes, kSmallSource);
    const Result<std::string_view> start = reader.peek(small);
    return start && start.value().size() < small;
}

std::size_t threadsFor(const CsvBlocks& blocks) {
    if (blocks.threads != 0) {
        return blocks.threads;
    }
    // The taking of the readings and the pass have a thread each already.
    const std::size_t cores = std::max<std::size_t>(2, usableProcessors());
    return std::clamp<std::size_t>(cores - 2, 1, kMostThreads);
}

} // namespace

Status readCsvInBlocks(LineReader& reader, ServiceReadingSink& sink, const CsvBlocks& blocks) {
    BlockTaker taker(sink);
    const std::size_t blockBytes = std::max(blocks.bytes, kSmallestBlock);
    if (!worthThreads(blocks) || isSmall(reader, blockBytes)) {
        if (Status taken = taker.byLines(reader); !taken) {
            return taken;
        }
        sink.sourceEnded(taker.lines() + 1);
        return {};
    }
    BlockSource source(reader, blockBytes);
    Block first;
    if (source.next(first)) {
        if (source.atEnd()) {
            // One block: not worth a thread, nor keeping its readings for one.
            if (Status taken = taker.byLines(std::string_view(first.bytes.get(), first.size));
                !taken) {
                return taken;
            }
        } else if (Status taken = takeInBlocks(source, first, taker, threadsFor(blocks)); !taken) {
            return taken;
        }
    }
    if (source.stopped()) {
        RestOfSource rest = source.rest();
        if (Status taken = taker.byLines(rest); !taken) {
            return taken;
        }
    }
    sink.sourceEnded(taker.lines() + 1);
    return {};
}

} // namespace zur
