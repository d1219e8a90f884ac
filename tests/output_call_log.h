// SPDX-License-Identifier: Apache-2.0
#pragma once
// Every call a pass makes of its outputs' sinks, for rows written ahead to be compared with rows
// written one by one, call by call, and an output to fail at any call.

#include "runtime/byte_sink.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zur::testing {

/// Both outputs' calls in one log in the order made, the n-th failing as a full disk would.
struct SinkCalls {
    std::vector<std::string> calls;
    int failAt = 0;
    int made = 0;
};

class LoggedSink final : public ByteSink {
public:
    LoggedSink(SinkCalls& log, char output) : log_(log), output_(output) {}
    Status write(const char* data, std::size_t size) override {
        if (++log_.made == log_.failAt) {
            log_.calls.push_back(std::string(1, output_) + " failed");
            return accessError("no space left on the device");
        }
        log_.calls.push_back(std::string(1, output_) + std::string(data, size));
        return {};
    }

private:
    SinkCalls& log_;
    char output_;
};

} // namespace zur::testing
