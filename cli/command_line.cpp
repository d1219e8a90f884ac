#include "cli/command_line.h"

namespace zur {

namespace {

CommandLine badUsage(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::BadUsage;
    line.problem = std::move(problem);
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    ConversionRequest& request = line.request;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!option) {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--vask") {
            request.writeVask = true;
        } else if (arg == "--date") {
            request.writeDate = true;
        } else if (arg == "--skip-missing") {
            request.skipMissing = true;
        } else if (arg == "--flow-column" || arg.rfind("--flow-column=", 0) == 0) {
            if (arg == "--flow-column" && i + 1 == args.size()) {
                return badUsage("--flow-column needs a column name");
            }
            request.flowColumn = arg == "--flow-column" ? args[++i] : arg.substr(14);
            if (request.flowColumn.empty()) {
                return badUsage("--flow-column needs a column name");
            }
        } else if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else {
            return badUsage("unknown option " + arg);
        }
    }
    if (paths.size() < 2) {
        return badUsage("expected a SOURCE and an OUTPUT path");
    }
    if (paths.size() > 2) {
        return badUsage("too many arguments");
    }
    if (!request.writeVask && !request.writeDate) {
        return badUsage("The VASK file and/or Date file option(s) must be selected");
    }
    request.sourcePath = paths[0];
    request.outputPath = paths[1];
    return line;
}

} // namespace zur
