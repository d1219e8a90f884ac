// zurconvert-cli: the window's conversion run for scripts and batches.

#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/figure_report.h"
#include "cli/picture.h"
#include "conversion/conversion_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kHelp =
    "\n"
    "Converts a ZUR source file. --vask writes the VASK input file at OUTPUT;\n"
    "--date writes the Date file at OUTPUT followed by \"Date.txt\". The record\n"
    "count and the seven figures are printed, one per line.\n"
    "\n"
    "Options:\n"
    "  --vask               write the VASK input file at OUTPUT\n"
    "  --date               write the Date file at OUTPUT followed by \"Date.txt\"\n"
    "  --skip-missing       leave out readings without a flow value (empty, or a\n"
    "                       qualifier such as Ice or Eqp) instead of failing; a ninth\n"
    "                       line counts them\n"
    "  --flow-column NAME   take the flow from the column of that name on the\n"
    "                       column-name line\n"
    "  --plot PICTURE       draw the record as a hydrograph into PICTURE, a PNG or\n"
    "                       SVG file by its extension; with --plot alone, only the\n"
    "                       figures and the picture are made\n"
    "  --plot-size WxH      the picture's size in pixels (default 1200x500)\n"
    "  --batch              convert every SOURCE on its own, several at a time; each\n"
    "                       one's outputs are named as the window proposes: its file\n"
    "                       name followed by .Out.txt (and .Out.txtDate.txt), in its\n"
    "                       folder; the report is one tab-separated table, a row per\n"
    "                       source in the order given\n"
    "  -j N                 with --batch: N conversions at once (default: one per\n"
    "                       processor)\n"
    "  --output-dir DIR     with --batch: put the outputs in DIR, which must exist\n"
    "  -h, --help           show this text\n"
    "  --version            show the version\n"
    "\n"
    "Both the older layout (station, YYYYMMDDhhmm reading time, flow in field 6) and\n"
    "the layout with named columns (a date column YYYY-MM-DD hh:mm) are read; the\n"
    "file itself says which.\n"
    "\n"
    "The picture is put in place with the files: if it cannot be drawn or written,\n"
    "none of them is. No display is needed for it.\n"
    "\n"
    "Exit status: 0 converted, 1 the conversion failed (nothing written) or the\n"
    "report could not be written (the files stay written), 2 bad usage. A batch\n"
    "exits 1 when any source failed; a failed source's outputs are not written and\n"
    "the others convert all the same.\n";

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
        std::fprintf(stderr, "zurconvert-cli: %s\n%s", refusal->c_str(), zur::kUsage);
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
        return writeOut(std::string(zur::kUsage) + kHelp) ? 0 : 1;
    case zur::CommandLine::Action::Version:
        return writeOut("zurconvert-cli " ZURCONVERT_VERSION "\n") ? 0 : 1;
    case zur::CommandLine::Action::BadUsage:
        std::fprintf(stderr, "zurconvert-cli: %s\n%s", line.problem.c_str(), zur::kUsage);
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
