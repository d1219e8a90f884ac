// SPDX-License-Identifier: Apache-2.0
#include "runtime/source_text.h"

#include "runtime/block_memory.h"
#include "runtime/platform.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace zur {

namespace {

constexpr unsigned char kGzipMagic[2] = {0x1F, 0x8B};
// Blocks of text ahead of the reader keep the two threads from waiting on each other's every
// step, and cost eight megabytes whatever the source's size. Large and many: where the reader
// parses on several threads the inflating one is the slower, and should never wait for a
// block to fill.
constexpr std::size_t kBlocks = 8;
// Below this the checking thread's start costs about what it wins; a stream of unknown size
// (a pipe) may be large.
constexpr std::uint64_t kWorthCheckingAside = std::uint64_t{512} << 10;

/// The last bytes the inflating took from its input, whichever reads they came in: at a
/// member's end, its trailer.
class LastBytes {
public:
    void push(const unsigned char* bytes, std::size_t count) {
        if (count >= sizeof bytes_) {
            std::memcpy(bytes_, bytes + count - sizeof bytes_, sizeof bytes_);
            return;
        }
        std::memmove(bytes_, bytes_ + count, sizeof bytes_ - count);
        std::memcpy(bytes_ + sizeof bytes_ - count, bytes, count);
    }
    /// The little-endian word that starts `back` bytes before the last one taken.
    std::uint32_t word(std::size_t back) const {
        const unsigned char* at = bytes_ + sizeof bytes_ - back;
        return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
               std::uint32_t{at[3]} << 24;
    }

private:
    unsigned char bytes_[8] = {};
};

} // namespace

class SourceText::Inflater {
public:
    Inflater(ByteSource& raw, std::string name, std::string firstBytes, const Inflating& how,
             bool checkAside)
        : raw_(raw), name_(std::move(name)), firstBytes_(std::move(firstBytes)),
          inputBytes_(std::max(how.inputBytes, firstBytes_.size())),
          blockBytes_(std::max<std::size_t>(how.blockBytes, 1)), checkAside_(checkAside) {
        for (Block& block : blocks_) {
            block.bytes = newBlock(blockBytes_);
        }
        if (checkAside_) {
            checker_ = std::thread([this] { checkBlocks(); });
        }
        thread_ = std::thread([this] { run(); });
    }

    ~Inflater() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
        if (checker_.joinable()) {
            checker_.join();
        }
    }

    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    Result<std::size_t> read(char* buffer, std::size_t size) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return published_ > handedBack_ || failed_ || ended_; });
        if (published_ == handedBack_) {
            return failed_ ? Result<std::size_t>(error_) : 0;
        }
        // The reader's block is its own until it hands it back: copy without the lock.
        Block& block = blocks_[handedBack_ % kBlocks];
        lock.unlock();
        const std::size_t count = std::min(size, block.size - taken_);
        std::memcpy(buffer, block.bytes.get() + taken_, count);
        taken_ += count;
        if (taken_ == block.size) {
            taken_ = 0;
            lock.lock();
            ++handedBack_;
            lock.unlock();
            changed_.notify_all();
        }
        return count;
    }

    /// Lets the rest go unread and waits for the stream's end: its failure, if it has one.
    Status drain() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (published_ > handedBack_) {
                handedBack_ = published_;
                taken_ = 0;
                changed_.notify_all();
            }
            if (failed_) {
                return error_;
            }
            if (ended_) {
                return {};
            }
            changed_.wait(lock);
        }
    }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        // For the checking thread: the text from `checkFrom` on is of the member still being
        // inflated, and `fresh` where none of it is in an earlier block.
        std::size_t checkFrom = 0;
        bool fresh = true;
    };

    // Where a member's inflating is, when its check is not zlib's.
    enum class Part { Header, Data, Trailer };
    enum class Check { Good, WrongCrc, WrongLength, Stopped };

    /// Whether to go on after a member's check; failed as zlib would where it is damaged.
    bool passes(Check check) {
        switch (check) {
        case Check::Good:
            return true;
        case Check::WrongCrc:
            fail(invalid("incorrect data check"));
            return false;
        case Check::WrongLength:
            fail(invalid("incorrect length check"));
            return false;
        case Check::Stopped:
            return false;
        }
        return false;
    }

    /// Blocks free to fill: handed back by the reader, and checked where that is done aside.
    std::uint64_t released() const {
        return checkAside_ ? std::min(handedBack_, checked_) : handedBack_;
    }

    /// The next block to fill, once the reader has handed it back; null when stopping.
    Block* freeBlock() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return published_ - released() < kBlocks || stopping_; });
        return stopping_ ? nullptr : &blocks_[published_ % kBlocks];
    }

    void publish(std::size_t size, std::size_t checkFrom, bool fresh, bool ended) {
        {
            std::lock_guard lock(mutex_);
            if (size > 0) {
                Block& block = blocks_[published_ % kBlocks];
                block.size = size;
                block.checkFrom = checkFrom;
                block.fresh = fresh;
                ++published_;
            }
            ended_ = ended;
        }
        changed_.notify_all();
    }

    void fail(RunError error) {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
            error_ = std::move(error);
        }
        changed_.notify_all();
    }

    RunError damaged(std::string_view what) const {
        return damagedFile(name_, "its gzip stream " + std::string(what));
    }

    RunError invalid(const char* reason) const {
        return damaged(std::string("is invalid (") +
                       (reason != nullptr ? reason : "no reason given") + ")");
    }

    /// The checking thread: the CRC-32 of each published block's text of the member being
    /// inflated, carried from block to block.
    void checkBlocks() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return checked_ < published_ || stopping_; });
            if (stopping_) {
                return;
            }
            const Block& block = blocks_[checked_ % kBlocks];
            uLong crc = block.fresh ? crc32(0L, Z_NULL, 0) : checkedCrc_;
            lock.unlock();
            crc = crc32(crc, reinterpret_cast<const Bytef*>(block.bytes.get() + block.checkFrom),
                        static_cast<uInt>(block.size - block.checkFrom));
            lock.lock();
            checkedCrc_ = crc;
            ++checked_;
            lock.unlock();
            changed_.notify_all();
            lock.lock();
        }
    }

    /// The CRC-32 of the published blocks' text of the member being inflated, once the checking
    /// thread has it; none when stopping.
    std::optional<uLong> publishedCrc() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return checked_ == published_ || stopping_; });
        return stopping_ ? std::nullopt : std::optional<uLong>(checkedCrc_);
    }

    void run() {
        z_stream stream{};
        // 16 + the largest window: gzip members only, neither raw deflate nor a zlib stream.
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
            fail(damaged("cannot be inflated: out of memory"));
            return;
        }
        inflateAll(stream);
        inflateEnd(&stream);
    }

    void inflateAll(z_stream& stream) {
        const std::unique_ptr<char[]> input = newBlock(inputBytes_);
        std::memcpy(input.get(), firstBytes_.data(), firstBytes_.size());
        stream.next_in = reinterpret_cast<Bytef*>(input.get());
        stream.avail_in = static_cast<uInt>(firstBytes_.size());
        // What the next bytes must be. Some download tools pad a file with zero bytes, which
        // gzip itself passes over: once a member is followed by a zero, only zeros may follow.
        enum class Due { Member, MemberOrEnd, Zeros };
        Due due = Due::Member;
        // Checked aside, zlib checks a member's header only, and stops at each deflate block's
        // end so that the data's end is seen: the trailer's bytes follow it.
        const int flush = checkAside_ ? Z_BLOCK : Z_NO_FLUSH;
        Part part = Part::Header;
        uLong trailerAt = 0;               // the member's bytes before its trailer
        std::uint64_t memberPublished = 0; // the member's text in published blocks
        LastBytes taken;
        for (;;) {
            Block* block = freeBlock();
            if (block == nullptr) {
                return;
            }
            char* const out = block->bytes.get();
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = static_cast<uInt>(blockBytes_);
            std::size_t memberFrom = 0; // where the member's text starts in this block
            // The member's text so far against its trailer's first `trailerBytes`, as zlib checks
            // it: the CRC first.
            const auto check = [&](std::size_t trailerBytes) {
                const std::size_t end = blockBytes_ - stream.avail_out;
                uLong crc = crc32(0L, Z_NULL, 0);
                if (memberPublished > 0) {
                    const std::optional<uLong> published = publishedCrc();
                    if (!published) {
                        return Check::Stopped;
                    }
                    crc = *published;
                }
                crc = crc32(crc, reinterpret_cast<const Bytef*>(out + memberFrom),
                            static_cast<uInt>(end - memberFrom));
                if (trailerBytes >= 4 && taken.word(trailerBytes) != crc) {
                    return Check::WrongCrc;
                }
                if (trailerBytes >= 8 && taken.word(4) != (stream.total_out & 0xFFFFFFFFUL)) {
                    return Check::WrongLength;
                }
                return Check::Good;
            };
            bool ended = false;
            while (stream.avail_out > 0 && !ended) {
                if (stream.avail_in == 0) {
                    const Result<std::size_t> count = raw_.read(input.get(), inputBytes_);
                    if (!count) {
                        fail(count.error());
                        return;
                    }
                    if (count.value() == 0) {
                        if (due == Due::Member) {
                            // zlib checks the CRC as soon as it has it, before the length.
                            if (checkAside_ && part == Part::Trailer &&
                                !passes(check(stream.total_in - trailerAt))) {
                                return;
                            }
                            fail(damaged("is cut short"));
                            return;
                        }
                        ended = true;
                        break;
                    }
                    stream.next_in = reinterpret_cast<Bytef*>(input.get());
                    stream.avail_in = static_cast<uInt>(count.value());
                }
                if (due == Due::MemberOrEnd) {
                    due = *stream.next_in == 0 ? Due::Zeros : Due::Member;
                }
                if (due == Due::Zeros) {
                    Bytef* const end = stream.next_in + stream.avail_in;
                    if (std::find_if(stream.next_in, end, [](Bytef b) { return b != 0; }) != end) {
                        fail(damaged("is invalid (other bytes after the zeros that follow its "
                                     "last member)"));
                        return;
                    }
                    stream.next_in = end;
                    stream.avail_in = 0;
                    continue;
                }
                const Bytef* const from = stream.next_in;
                const int status = ::inflate(&stream, flush);
                if (status != Z_OK && status != Z_BUF_ERROR && status != Z_STREAM_END) {
                    fail(invalid(stream.msg));
                    return;
                }
                if (checkAside_) {
                    taken.push(from, static_cast<std::size_t>(stream.next_in - from));
                    if (part == Part::Header && (stream.data_type & 128) != 0) {
                        // The header is whole, and checked where it has a CRC of its own.
                        inflateValidate(&stream, 0);
                        part = Part::Data;
                    } else if (part == Part::Data && (stream.data_type & 192) == 192) {
                        trailerAt = stream.total_in;
                        part = Part::Trailer;
                    }
                }
                if (status == Z_STREAM_END) {
                    if (checkAside_) {
                        if (!passes(check(8))) {
                            return;
                        }
                        inflateReset(&stream);
                        inflateValidate(&stream, 1);
                        part = Part::Header;
                        memberFrom = blockBytes_ - stream.avail_out;
                        memberPublished = 0;
                    } else {
                        inflateReset(&stream);
                    }
                    // Every member in turn: one compressor's output appended to another's is
                    // still one gzip file.
                    due = Due::MemberOrEnd;
                }
            }
            const std::size_t size = blockBytes_ - stream.avail_out;
            publish(size, memberFrom, memberPublished == 0, ended);
            memberPublished += size - memberFrom;
            if (ended) {
                return;
            }
        }
    }

    ByteSource& raw_;
    const std::string name_;
    const std::string firstBytes_;
    const std::size_t inputBytes_;
    const std::size_t blockBytes_;
    const bool checkAside_;
    std::array<Block, kBlocks> blocks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t published_ = 0;  // blocks filled so far
    std::uint64_t handedBack_ = 0; // blocks the reader is done with, in order
    std::uint64_t checked_ = 0;    // blocks the checking thread is done with, in order
    uLong checkedCrc_ = 0;         // of the member's text in the blocks checked
    bool ended_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    RunError error_;
    std::size_t taken_ = 0; // bytes of the reader's block read so far: the reader's alone
    std::thread checker_;
    std::thread thread_;
};

SourceText::SourceText(ByteSource& raw, std::string name, Inflating inflating)
    : raw_(raw), name_(std::move(name)), inflating_(inflating) {}

SourceText::~SourceText() = default;

void SourceText::decide() {
    if (decided_) {
        return;
    }
    decided_ = true;
    // The first two bytes decide; a source shorter than that is plain text.
    char first[2];
    std::size_t have = 0;
    while (have < sizeof first) {
        const Result<std::size_t> count = raw_.read(first + have, sizeof first - have);
        if (!count) {
            peekFailure_ = count.error();
            return;
        }
        if (count.value() == 0) {
            break;
        }
        have += count.value();
    }
    prefix_.assign(first, have);
    if (have == sizeof first && std::memcmp(first, kGzipMagic, sizeof first) == 0) {
        // The check's own thread pays where the inflating is the slower side of the reading: a
        // large stream, with cores left for it.
        const std::optional<std::uint64_t> size = raw_.sizeHint();
        const bool checkAside = inflating_.checkAside.value_or(
            usableProcessors() >= 4 && (!size || *size >= kWorthCheckingAside));
        inflater_ = std::make_unique<Inflater>(raw_, name_, prefix_, inflating_, checkAside);
    }
}

Result<std::size_t> SourceText::read(char* buffer, std::size_t size) {
    decide();
    if (inflater_) {
        return inflater_->read(buffer, size);
    }
    if (peekFailure_) {
        return *peekFailure_;
    }
    if (!prefix_.empty()) {
        const std::size_t count = std::min(size, prefix_.size());
        std::memcpy(buffer, prefix_.data(), count);
        prefix_.erase(0, count);
        return count;
    }
    return raw_.read(buffer, size);
}

std::optional<std::uint64_t> SourceText::sizeHint() const {
    if (!decided_ || inflater_ != nullptr) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> raw = raw_.sizeHint();
    return raw ? std::optional<std::uint64_t>(*raw + prefix_.size()) : std::nullopt;
}

Status SourceText::failureInRest() {
    return inflater_ ? inflater_->drain() : Status();
}

} // namespace zur
