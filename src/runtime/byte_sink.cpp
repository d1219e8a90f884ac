#include "runtime/byte_sink.h"

#include <cstring>

namespace zur {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity),
      blocks_{std::unique_ptr<char[]>(new char[capacity]), std::unique_ptr<char[]>(new char[capacity])},
      next_(blocks_[0].get()), limit_(blocks_[0].get() + capacity) {}

bool OutputBuffer::flush() {
    if (failed_) {
        return false;
    }
    char* const block = blocks_[current_].get();
    const auto size = static_cast<std::size_t>(next_ - block);
    if (size == 0) {
        return true;
    }
    if (!sink_.write(block, size)) {
        failed_ = true;
        return false;
    }
    current_ = 1 - current_;
    next_ = blocks_[current_].get();
    limit_ = next_ + capacity_;
    return true;
}

bool OutputBuffer::append(std::string_view text) {
    while (!text.empty()) {
        const std::size_t room = static_cast<std::size_t>(limit_ - next_);
        const std::size_t step = text.size() < room ? text.size() : room;
        std::memcpy(next_, text.data(), step);
        next_ += step;
        text.remove_prefix(step);
        if (!text.empty() && !flush()) {
            return false;
        }
    }
    return !failed_;
}

} // namespace zur
