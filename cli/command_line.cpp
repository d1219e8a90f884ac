#include "cli/command_line.h"

#include "cli/picture.h"

#include <cstdio>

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
    bool plotSizeGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        // An option with a value: "--name VALUE" or "--name=VALUE".
        const auto valueOf = [&](const char* name, std::string& value) {
            const std::string withEquals = std::string(name) + "=";
            if (arg == name && i + 1 < args.size()) {
                value = args[++i];
                return true;
            }
            if (arg.rfind(withEquals, 0) == 0) {
                value = arg.substr(withEquals.size());
                return true;
            }
            return false;
        };
        std::string value;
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
        } else if (valueOf("--flow-column", value)) {
            if (value.empty()) {
                return badUsage("--flow-column needs a column name");
            }
            request.flowColumn = value;
        } else if (valueOf("--plot", value)) {
            if (!isPicturePath(value)) {
                return badUsage("the picture must be a .png or .svg file: " + value);
            }
            request.picturePath = value;
        } else if (valueOf("--plot-size", value)) {
            char x = 0;
            char rest = 0;
            if (std::sscanf(value.c_str(), "%d%c%d%c", &line.plotWidth, &x, &line.plotHeight,
                            &rest) != 3 ||
                x != 'x' || line.plotWidth < 100 || line.plotHeight < 100 ||
                line.plotWidth > 10000 || line.plotHeight > 10000) {
                return badUsage("--plot-size takes WIDTHxHEIGHT in pixels, 100 to 10000 each");
            }
            plotSizeGiven = true;
        } else if (arg == "--batch") {
            line.batch = true;
        } else if (valueOf("--jobs", value) || valueOf("-j", value) ||
                   (arg.rfind("-j", 0) == 0 && arg.size() > 2 && (value = arg.substr(2), true))) {
            char rest = 0;
            if (std::sscanf(value.c_str(), "%d%c", &line.jobs, &rest) != 1 || line.jobs < 1 ||
                line.jobs > 1024) {
                return badUsage("-j takes a number of conversions at once, 1 to 1024");
            }
        } else if (valueOf("--output-dir", value)) {
            if (value.empty()) {
                return badUsage("--output-dir needs a folder");
            }
            line.outputDir = value;
        } else if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (arg == "--flow-column" || arg == "--plot" || arg == "--plot-size" ||
                   arg == "-j" || arg == "--jobs" || arg == "--output-dir") {
            return badUsage(arg + " needs a value");
        } else {
            return badUsage("unknown option " + arg);
        }
    }
    const bool files = request.writeVask || request.writeDate;
    if (line.batch) {
        if (!request.picturePath.empty()) {
            return badUsage("--plot draws one record, not a batch");
        }
        if (!files) {
            return badUsage("The VASK file and/or Date file option(s) must be selected");
        }
        if (paths.empty()) {
            return badUsage("expected at least one SOURCE");
        }
        line.sources = paths;
        return line;
    }
    if (line.jobs != 0 || !line.outputDir.empty()) {
        return badUsage("-j and --output-dir go with --batch");
    }
    if (paths.empty()) {
        return badUsage("expected a SOURCE and an OUTPUT path");
    }
    if (!files && request.picturePath.empty()) {
        return badUsage("The VASK file and/or Date file option(s) must be selected");
    }
    if (plotSizeGiven && request.picturePath.empty()) {
        return badUsage("--plot-size needs --plot");
    }
    const std::size_t wanted = files ? 2 : 1;
    if (paths.size() < wanted) {
        return badUsage(files ? "expected a SOURCE and an OUTPUT path" : "expected a SOURCE path");
    }
    if (paths.size() > 2 || (!files && paths.size() > 1)) {
        return badUsage("too many arguments");
    }
    request.sourcePath = paths[0];
    request.outputPath = files ? paths[1] : std::string();
    return line;
}

} // namespace zur
