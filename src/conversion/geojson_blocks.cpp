// SPDX-License-Identifier: Apache-2.0
#include "conversion/geojson_blocks.h"

#include "runtime/platform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace zur {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// Texts inside this run's span (overlap included) stay views of it; any other text is copied into
// `copies`. Times are read with this run's own day caches.
Status FeatureRun::add(const ServiceReading& reading) {
    const char* const begin = bytes.get();
    const char* const end = begin + spanSize;
    const auto kept = [&](std::string_view text) {
        if (text.empty() || (text.data() >= begin && text.data() + text.size() <= end)) {
            return text;
        }
        return std::string_view(copies.emplace_back(text));
    };
    ServiceReading taken = reading;
    taken.time = kept(reading.time);
    taken.value = kept(reading.value);
    taken.location = kept(reading.location);
    taken.parameter = kept(reading.parameter);
    taken.statistic = kept(reading.statistic);
    taken.unit = kept(reading.unit);
    taken.lastModified = kept(reading.lastModified);
    taken.qualifier = kept(reading.qualifier);
    ServiceReadingTimes read;
    read.time = parseServiceTime(reading.time, &timeDays);
    if (!reading.lastModified.empty()) {
        read.modified = parseServiceTime(reading.lastModified, &modifiedDays);
    }
    // The texts kept here: a station's or series' stays until the run is taken.
    if (prepared && found.empty() && prepared->add(taken, read)) {
        return {};
    }
    found.push_back(taken);
    times.push_back(read);
    return {};
}

// `count` counts readings from the start. Those already taken by prepared (ready()) come first, so
// with 10 ready and a count of 12, `found` keeps its first 2.
void FeatureRun::keepFirst(std::size_t count) {
    const std::size_t made = ready();
    if (count <= made) {
        if (prepared) {
            prepared->keepFirst(count);
        }
        found.clear();
        times.clear();
    } else {
        found.resize(count - made);
        times.resize(count - made);
    }
}

// Looks for a '{' that, past blanks, follows ',' or '[' and comes before '"': an object within an
// array whose first member is a key. The blank scan may look past `size` within span.
std::size_t guessFeatureStart(std::string_view span, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        const void* found = std::memchr(span.data() + at, '{', size - at);
        if (found == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - span.data());
        std::size_t before = at;
        while (before > 0 && isBlank(span[before - 1])) {
            --before;
        }
        std::size_t after = at + 1;
        while (after < span.size() && isBlank(span[after])) {
            ++after;
        }
        if (before > 0 && (span[before - 1] == ',' || span[before - 1] == '[') &&
            after < span.size() && span[after] == '"') {
            return at;
        }
    }
    return FeatureRun::kNone;
}

// A block size must be set, and then either threads are asked for or at least four processors are
// usable.
bool FeatureBlocks::worthThreads(const GeoJsonSplit& split) {
    return split.blockBytes != 0 && (split.threads != 0 || usableProcessors() >= 4);
}

// The first block is read on this thread; when it is already the last, no thread is started and
// next() returns it. Otherwise, with no thread count given, 8 processors give min(8 - 2, 4) = 4
// threads, and 2 processors give 3 - 2 = 1.
FeatureBlocks::FeatureBlocks(ByteSource& source, const GeoJsonSplit& split,
                             std::function<void(FeatureRun&)> parse)
    : source_(source), split_(split) {
    ReadBlock first = readBlock(0);
    if (first.last()) {
        in_ = std::move(first);
        return;
    }
    // Besides this thread (the sink's) and the pass's.
    const std::size_t threads =
        split_.threads != 0
            ? split_.threads
            : std::clamp<std::size_t>(std::max<std::size_t>(usableProcessors(), 3) - 2, 1, 4);
    ahead_ = threads + 1;
    jobs_ = std::make_unique<OrderedJobs<FeatureRun>>(threads, std::move(parse));
    reader_ =
        std::thread([this, block = std::move(first)]() mutable { readAhead(std::move(block)); });
}

// stopping_ is set under the lock and waiters are woken, so readAhead leaves its wait before the
// join.
FeatureBlocks::~FeatureBlocks() {
    if (reader_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }
    // The runs being parsed are waited for before they go.
    jobs_.reset();
}

// The buffer holds blockBytes, one read's overrun, the overlap and the padding. Reading stops at
// blockBytes or more, at a failure, or at end of input.
FeatureBlocks::ReadBlock FeatureBlocks::readBlock(std::size_t start) {
    ReadBlock block;
    block.start = start;
    block.bytes =
        std::shared_ptr<char[]>(new char[split_.blockBytes + split_.readBytes +
                                         split_.overlapBytes + JsonInputStream::kPadding]);
    while (block.size < split_.blockBytes) {
        auto got = source_.read(block.bytes.get() + block.size, split_.readBytes);
        if (!got) {
            block.failure = got.error();
            break;
        }
        if (got.value() == 0) {
            block.ended = true;
            break;
        }
        block.size += got.value();
    }
    std::memset(block.bytes.get() + block.size, 0, JsonInputStream::kPadding);
    return block;
}

// A block is passed on once the next one is read: its run reads on into a copy of that one's
// first bytes, written before the block's bytes are shared.
void FeatureBlocks::readAhead(ReadBlock first) {
    ReadBlock held = std::move(first);
    for (;;) {
        ReadBlock following = readBlock(held.start + held.size);
        handIn(held, &following);
        const bool last = following.last();
        // An empty last block gets no run; it is still queued so next() sees the end.
        if (last && following.size > 0) {
            handIn(following, nullptr);
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || ready_.size() < ahead_; });
        if (stopping_) {
            return;
        }
        ready_.push_back(std::move(held));
        if (last) {
            ready_.push_back(std::move(following));
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
        held = std::move(following);
    }
}

// Up to overlapBytes of the next block are copied after this block's bytes, so this run can read
// on past its boundary. The run enters handedIn_ under the lock before it is submitted, keeping
// handedIn_ in submission order.
void FeatureBlocks::handIn(ReadBlock& block, const ReadBlock* following) {
    const std::size_t copied =
        following != nullptr ? std::min(split_.overlapBytes, following->size) : 0;
    if (copied > 0) {
        std::memcpy(block.bytes.get() + block.size, following->bytes.get(), copied);
    }
    std::memset(block.bytes.get() + block.size + copied, 0, JsonInputStream::kPadding);
    auto run = std::make_unique<FeatureRun>();
    run->bytes = block.bytes;
    run->start = block.start;
    run->size = block.size;
    run->spanSize = block.size + copied;
    FeatureRun* const job = run.get();
    {
        std::lock_guard lock(mutex_);
        handedIn_.push_back(std::move(run));
    }
    jobs_->submit(job);
}

// After the first block, a failed or ended block ends the stream. In the threaded case the call
// waits for a ready block and records each non-empty block's start for runAt.
Result<JsonBlocks::Block> FeatureBlocks::next() {
    if (streamStarted_) {
        // The stream leaves the block it was in.
        if (in_.failure) {
            return *in_.failure;
        }
        if (in_.ended) {
            return Block{};
        }
    }
    streamStarted_ = true;
    if (jobs_) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty(); });
        in_ = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        changed_.notify_all();
        if (in_.size > 0) {
            runStarts_.push_back(in_.start);
        }
    }
    if (in_.size == 0 && in_.failure) {
        return *in_.failure;
    }
    return Block{in_.bytes.get(), in_.size};
}

// Runs are taken from the jobs in the order handed in. A run whose first feature starts after `at`
// is kept for later calls; one before it, or unusable, is dropped and the next is taken. The
// result is null unless a run's first feature starts exactly at `at`.
FeatureRun* FeatureBlocks::runAt(std::size_t at) {
    if (!jobs_) {
        return nullptr;
    }
    for (;;) {
        if (!run_) {
            if (runStarts_.empty() || at < runStarts_.front()) {
                return nullptr;
            }
            [[maybe_unused]] FeatureRun* const done = jobs_->next();
            std::lock_guard lock(mutex_);
            run_ = std::move(handedIn_.front());
            handedIn_.pop_front();
            runStarts_.pop_front();
            assert(run_.get() == done); // had back in the order handed in
        }
        if (run_->usable() && run_->start + run_->first >= at) {
            return run_->start + run_->first == at ? run_.get() : nullptr;
        }
        run_.reset();
    }
}

} // namespace zur
