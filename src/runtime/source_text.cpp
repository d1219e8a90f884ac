// SPDX-License-Identifier: Apache-2.0
#include "runtime/source_text.h"

#include "runtime/block_memory.h"

#include <algorithm>
#include <array>
#include <condition_variable>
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
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kBlocks = 8;
constexpr std::size_t kInputSize = std::size_t{128} << 10;

} // namespace

class SourceText::Inflater {
public:
    Inflater(ByteSource& raw, std::string name, std::string firstBytes)
        : raw_(raw), name_(std::move(name)), firstBytes_(std::move(firstBytes)) {
        for (Block& block : blocks_) {
            block.bytes = newBlock(kBlockSize);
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
    }

    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    Result<std::size_t> read(char* buffer, std::size_t size) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_ > 0 || failed_ || ended_; });
        if (ready_ == 0) {
            return failed_ ? Result<std::size_t>(error_) : 0;
        }
        // The reader's block is its own until it hands it back: copy without the lock.
        Block& block = blocks_[head_];
        lock.unlock();
        const std::size_t count = std::min(size, block.size - taken_);
        std::memcpy(buffer, block.bytes.get() + taken_, count);
        taken_ += count;
        if (taken_ == block.size) {
            taken_ = 0;
            lock.lock();
            head_ = (head_ + 1) % kBlocks;
            --ready_;
            lock.unlock();
            changed_.notify_all();
        }
        return count;
    }

    /// Lets the rest go unread and waits for the stream's end: its failure, if it has one.
    Status drain() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (ready_ > 0) {
                head_ = (head_ + ready_) % kBlocks;
                ready_ = 0;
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
    };

    /// The next block to fill, once the reader has handed it back; null when stopping.
    Block* freeBlock() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_ < kBlocks || stopping_; });
        return stopping_ ? nullptr : &blocks_[(head_ + ready_) % kBlocks];
    }

    void publish(std::size_t size, bool ended) {
        {
            std::lock_guard lock(mutex_);
            if (size > 0) {
                blocks_[(head_ + ready_) % kBlocks].size = size;
                ++ready_;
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
        const std::unique_ptr<char[]> input = newBlock(kInputSize);
        std::memcpy(input.get(), firstBytes_.data(), firstBytes_.size());
        stream.next_in = reinterpret_cast<Bytef*>(input.get());
        stream.avail_in = static_cast<uInt>(firstBytes_.size());
        // What the next bytes must be. Some download tools pad a file with zero bytes, which
        // gzip itself passes over: once a member is followed by a zero, only zeros may follow.
        enum class Due { Member, MemberOrEnd, Zeros };
        Due due = Due::Member;
        for (;;) {
            Block* block = freeBlock();
            if (block == nullptr) {
                return;
            }
            stream.next_out = reinterpret_cast<Bytef*>(block->bytes.get());
            stream.avail_out = static_cast<uInt>(kBlockSize);
            bool ended = false;
            while (stream.avail_out > 0 && !ended) {
                if (stream.avail_in == 0) {
                    const Result<std::size_t> count = raw_.read(input.get(), kInputSize);
                    if (!count) {
                        fail(count.error());
                        return;
                    }
                    if (count.value() == 0) {
                        if (due == Due::Member) {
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
                const int status = ::inflate(&stream, Z_NO_FLUSH);
                if (status == Z_STREAM_END) {
                    // Every member in turn: one compressor's output appended to another's is
                    // still one gzip file.
                    inflateReset(&stream);
                    due = Due::MemberOrEnd;
                } else if (status != Z_OK && status != Z_BUF_ERROR) {
                    fail(damaged(std::string("is invalid (") +
                                 (stream.msg != nullptr ? stream.msg : "no reason given") + ")"));
                    return;
                }
            }
            publish(kBlockSize - stream.avail_out, ended);
            if (ended) {
                return;
            }
        }
    }

    ByteSource& raw_;
    const std::string name_;
    const std::string firstBytes_;
    std::array<Block, kBlocks> blocks_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t head_ = 0;  // the reader's block
    std::size_t ready_ = 0; // blocks filled, from head_ on
    bool ended_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    RunError error_;
    std::size_t taken_ = 0; // bytes of the reader's block read so far: the reader's alone
    std::thread thread_;
};

SourceText::SourceText(ByteSource& raw, std::string name) : raw_(raw), name_(std::move(name)) {}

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
        inflater_ = std::make_unique<Inflater>(raw_, name_, prefix_);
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
