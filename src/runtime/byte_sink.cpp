#include "runtime/byte_sink.h"

#include <cstring>

namespace zur {

OutputBuffer::OutputBuffer(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), block_(new char[capacity]), next_(block_.get()),
      limit_(block_.get() + capacity) {}

bool OutputBuffer::flush() {
    if (failed_) {
        return false;
    }
    const auto size = static_cast<std::size_t>(next_ - block_.get());
    next_ = block_.get();
    if (size > 0 && !sink_.write(block_.get(), size)) {
        failed_ = true;
        return false;
    }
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
