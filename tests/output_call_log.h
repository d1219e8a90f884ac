// SPDX-License-Identifier: Apache-2.0
#pragma once
// Every call a pass makes of its outputs' sinks, for rows written ahead to be compared with rows
// written one by one, call by call, and an output to fail at any call.

#include "conversion/record_outputs.h"
#include "runtime/byte_sink.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <string>
#include <string_view>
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

/// A pass's two outputs over logged sinks, either left out, the n-th call failing, the Date
/// file's head put in place as a run puts it, logged too.
struct LoggedOutputs {
    LoggedOutputs(int failAt, std::size_t capacity, bool withVask, bool withDate)
        : log{{}, failAt}, vask(vaskSink, capacity), date(dateSink, capacity),
          outputs(withVask ? &vask : nullptr, withDate ? &date : nullptr,
                  [this](std::string_view head, std::size_t oldHeadSize) {
                      log.calls.push_back("D head " + std::string(head) + ' ' +
                                          std::to_string(oldHeadSize));
                      return date.flush();
                  }) {}
    LoggedOutputs(const LoggedOutputs&) = delete;
    LoggedOutputs& operator=(const LoggedOutputs&) = delete;

    /// Both outputs' rows handed on, the VASK input file's first.
    Status flush() {
        Status done = vask.flush();
        return done ? date.flush() : done;
    }

    SinkCalls log;
    LoggedSink vaskSink{log, 'V'};
    LoggedSink dateSink{log, 'D'};
    OutputBuffer vask;
    OutputBuffer date;
    RecordOutputs outputs;
};

} // namespace zur::testing
