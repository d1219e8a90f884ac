#pragma once
// The console program's command line: what to convert, with which options, or what to answer.

#include "conversion/conversion_run.h"

#include <string>
#include <vector>

namespace zur {

inline constexpr const char* kUsage =
    "usage: zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME]\n"
    "                      [--plot PICTURE [--plot-size WIDTHxHEIGHT]] SOURCE [OUTPUT]\n"
    "       zurconvert-cli [--vask] [--date] [--skip-missing] [--flow-column NAME]\n"
    "                      --batch [-j N] [--output-dir DIR] SOURCE...\n";

struct CommandLine {
    enum class Action { Convert, Help, Version, BadUsage };
    Action action = Action::Convert;
    std::string problem; // for BadUsage: what was wrong, one line
    ConversionRequest request;
    int plotWidth = 1200; // the picture's size in pixels
    int plotHeight = 500;
    bool batch = false; // then every path is a source
    int jobs = 0;       // conversions at once; 0 is one per processor
    std::string outputDir;
    std::vector<std::string> sources;
};

/// Options may stand anywhere before "--"; an option's value may follow it or an "=". OUTPUT is
/// needed with --vask or --date; --plot alone makes the figures and the picture only.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace zur
