// zurconvert-cli: the window's conversion run for scripts and batches.

#include "batch.h"
#include "command_line.h"
#include "conversion/conversion_run.h"
#include "figure_report.h"
#include "picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Standard output may be full or closed: that is a failure to say, not to swallow.
bool writeOut(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr,
                 "Error 75: Path/File access error: cannot write the report to standard "
                 "output: %s\n",
                 std::strerror(error));
    return false;
}

int runBatch(const zur::CommandLine& line) {
    zur::BatchRequest batch;
    batch.sources = line.sources;
    batch.outputDir = line.outputDir;
    const unsigned processors = std::thread::hardware_concurrency();
    batch.jobs = line.jobs > 0 ? line.jobs : static_cast<int>(processors > 0 ? processors : 1);
    batch.each = line.request;
    if (const auto refusal = zur::batchRefusal(batch)) {
        std::fprintf(stderr, "zurconvert-cli: %s\n%s", refusal->c_str(), zur::usageText().c_str());
        return 2;
    }
    const int status = zur::runBatch(batch, stdout, ::isatty(STDERR_FILENO) ? stderr : nullptr);
    return writeOut("") ? status : 1;
}

} // namespace

int main(int argc, char** argv) {
    const zur::CommandLine line =
        zur::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case zur::CommandLine::Action::Help:
        return writeOut(zur::helpText()) ? 0 : 1;
    case zur::CommandLine::Action::Version:
        return writeOut("zurconvert-cli " ZURCONVERT_VERSION "\n") ? 0 : 1;
    case zur::CommandLine::Action::BadUsage:
        std::fprintf(stderr, "zurconvert-cli: %s\n%s", line.problem.c_str(),
                     zur::usageText().c_str());
        return 2;
    case zur::CommandLine::Action::Convert:
        break;
    }
    if (line.batch) {
        return runBatch(line);
    }
    zur::ConversionRequest request = line.request;
    if (!request.picturePath.empty()) {
        request.renderPicture = [&](const zur::HydrographLines& lines) {
            return zur::drawPicture(lines, request.picturePath, line.plotWidth, line.plotHeight);
        };
    }
    const auto result = zur::runConversion(request);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message().c_str());
        return 1;
    }
    return writeOut(zur::figureReport(result.value(), line.request.skipMissing)) ? 0 : 1;
}
