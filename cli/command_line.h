// SPDX-License-Identifier: Apache-2.0
#pragma once
// The console program's command line: what to convert, with which options, or what to answer.
// One table of options makes the parser, the usage line and the help.

#include "conversion/conversion_run.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zur {

struct CommandLine {
    enum class Action { Convert, Help, Version, BadUsage };
    Action action = Action::Convert;
    std::string problem; // for BadUsage: what was wrong, one line
    ConversionRequest request;
    int plotWidth = 1200; // the picture's size in pixels
    int plotHeight = 500;
    bool plotSizeGiven = false;
    bool batch = false; // then every path is a source
    int jobs = 0;       // conversions at once; 0 is one per processor
    std::string outputDir;
    std::vector<std::string> sources;
    bool outputGiven = false; // -o: then every other path is a source of the one record
};

/// Which synopsis of the usage line shows an option.
enum class Synopsis { Both, Single, Join, Batch, None };

/// One option. `spellings` are space-separated ("-j --jobs"); one with a `value` takes it as the
/// next argument or after "=" (a one-letter spelling also straight after the letter). `apply`
/// stores the option, or returns what was wrong with its value.
struct OptionSpec {
    std::string_view spellings;
    std::string_view value;
    Synopsis synopsis;
    std::string_view usage;     // as the usage line shows it; empty: not shown
    std::string_view helpLabel; // as the help's list shows it
    std::string_view help;      // lines separated by '\n'
    std::string (*apply)(CommandLine& line, std::string_view value);
};

/// Every option, in the order the usage line and the help show them.
std::span<const OptionSpec> commandLineOptions();

/// The usage line, made from the table (ends in LF).
const std::string& usageText();

/// The whole answer to --help: the usage line, what the program does, every option.
std::string helpText();

/// Options may stand anywhere before "--"; an option's value may follow it or an "=". OUTPUT is
/// needed with --vask or --date; --plot alone makes the figures and the picture only. With
/// -o OUTPUT every other path is a source, and together, in the order given, they are one record.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace zur
