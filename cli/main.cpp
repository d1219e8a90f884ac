// SPDX-License-Identifier: Apache-2.0
// zurconvert-cli: the window's conversion run for scripts and batches.

#include "batch.h"
#include "command_line.h"
#include "conversion/conversion_run.h"
#include "conversion/picture_format.h"
#include "figure_report.h"
#include "picture.h"
#include "runtime/platform.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Failures and usage, which may name paths outside any code page.
void writeError(const std::string& text) {
    zur::writeToStream(stderr, text);
}

// Standard output may be full or closed: that is a failure to say, not to swallow.
bool writeOut(const std::string& text) {
    if (zur::writeToStream(stdout, text)) {
        return true;
    }
    writeError(zur::reportWriteFailure(errno));
    return false;
}

int convertAsBatch(const zur::CommandLine& line, zur::FileSystem& fs) {
    zur::BatchRequest batch;
    batch.sources = line.sources;
    batch.outputDir = line.outputDir;
    const unsigned processors = std::thread::hardware_concurrency();
    batch.jobs = line.jobs > 0 ? line.jobs : static_cast<int>(processors > 0 ? processors : 1);
    batch.each = line.request;
    if (const auto passedOver = zur::passOverOwnOutputs(fs, batch); !passedOver.empty()) {
        writeError(zur::passedOverNote(passedOver));
    }
    if (const auto refusal = zur::batchRefusal(fs, batch)) {
        writeError("zurconvert-cli: " + *refusal + "\n" + zur::usageText());
        return 2;
    }
    // A report that cannot be written is said, and the batch wound down, by the batch itself.
    return zur::runBatch(batch, fs, stdout, zur::isTerminal(stderr) ? stderr : nullptr, stderr);
}

} // namespace

int main(int argc, char** argv) {
    zur::useBinaryStandardStreams();
    // A reader of the report that goes away (`| head`) is a failure to say, not a silent end.
    zur::failWritesToClosedPipes();
    const zur::CommandLine line = zur::parseCommandLine(zur::commandLineArguments(argc, argv));
    switch (line.action) {
    case zur::CommandLine::Action::Help:
        return writeOut(zur::helpText()) ? 0 : 1;
    case zur::CommandLine::Action::Version:
        return writeOut("zurconvert-cli " ZURCONVERT_VERSION "\n") ? 0 : 1;
    case zur::CommandLine::Action::BadUsage:
        writeError("zurconvert-cli: " + line.problem + "\n" + zur::usageText());
        return 2;
    case zur::CommandLine::Action::Convert:
        break;
    }
    zur::FileSystem& fs = zur::systemFileSystem();
    if (line.batch) {
        return convertAsBatch(line, fs);
    }
    zur::ConversionRequest request = line.request;
    std::optional<zur::PictureDrawer> drawer; // readied while the pass runs
    std::optional<zur::PictureReadyingFiles> readying;
    if (!request.picturePath.empty()) {
        drawer.emplace(zur::pictureFormatOf(request.picturePath) == zur::PictureFormat::Png);
        readying.emplace(*drawer);
        request.renderPicture = [&](const zur::HydrographLines& lines) {
            return drawer->draw(lines, request.picturePath, line.plotWidth, line.plotHeight);
        };
    }
    const auto result = zur::runConversion(request, readying ? *readying : fs);
    if (!result) {
        writeError(zur::failureReport(result.error()) + "\n");
        return 1;
    }
    for (const std::string& warning : zur::runWarnings(result.value())) {
        writeError(warning + "\n");
    }
    return writeOut(zur::figureReport(result.value(), line.request.skipMissing)) ? 0 : 1;
}
