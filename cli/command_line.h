#pragma once
// The console program's command line: what to convert, with which options, or what to answer.

#include "conversion/conversion_run.h"

#include <string>
#include <vector>

namespace zur {

inline constexpr const char* kUsage =
    "usage: zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME] SOURCE OUTPUT\n";

struct CommandLine {
    enum class Action { Convert, Help, Version, BadUsage };
    Action action = Action::Convert;
    std::string problem; // for BadUsage: what was wrong, one line
    ConversionRequest request;
};

/// Options may stand anywhere before "--"; "--flow-column=NAME" and "--flow-column NAME" both do.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace zur
