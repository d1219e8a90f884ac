// zurconvert-cli: the window's conversion run for scripts and batches.

#include "cli/figure_report.h"
#include "conversion/conversion_run.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: zurconvert-cli [--vask] [--date] SOURCE OUTPUT\n";

void printHelp() {
    std::fputs(kUsage, stdout);
    std::fputs("\n"
               "Converts a ZUR source file. --vask writes the VASK input file at OUTPUT;\n"
               "--date writes the Date file at OUTPUT followed by \"Date.txt\". The record\n"
               "count and the seven figures are printed, one per line.\n"
               "\n"
               "Exit status: 0 converted, 1 the conversion failed, 2 bad usage.\n",
               stdout);
}

int usageError(const char* problem) {
    std::fprintf(stderr, "zurconvert-cli: %s\n%s", problem, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    zur::ConversionRequest request;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(arg, "--vask") == 0) {
            request.writeVask = true;
        } else if (!optionsEnded && std::strcmp(arg, "--date") == 0) {
            request.writeDate = true;
        } else if (!optionsEnded && std::strcmp(arg, "--help") == 0) {
            printHelp();
            return 0;
        } else if (!optionsEnded && std::strcmp(arg, "--version") == 0) {
            std::puts("zurconvert-cli " ZURCONVERT_VERSION);
            return 0;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            return usageError((std::string("unknown option ") + arg).c_str());
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.size() != 2) {
        return usageError("expected a SOURCE and an OUTPUT path");
    }
    if (!request.writeVask && !request.writeDate) {
        std::fputs("The VASK file and/or Date file option(s) must be selected\n", stderr);
        return 2;
    }
    request.sourcePath = paths[0];
    request.outputPath = paths[1];

    const auto result = zur::runConversion(request);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message().c_str());
        return 1;
    }
    std::fputs(zur::figureReport(result.value()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
