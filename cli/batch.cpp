// SPDX-License-Identifier: Apache-2.0
#include "batch.h"

#include "conversion/output_files.h"
#include "figure_report.h"
#include "runtime/byte_source.h"
#include "runtime/file_system.h"
#include "runtime/platform.h"
#include "runtime/same_file.h"
#include "runtime/temporary_cleanup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace zur {

namespace {

// A field of the table: TABs and line ends would split it, so control bytes show as "?".
std::string field(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            c = '?';
        }
    }
    return clean;
}

// What an interrupted batch says on stderr; read by the signal handler, hence atomics only.
std::atomic<std::size_t> sourcesTotal{0};
std::atomic<std::size_t> sourcesConverted{0};
std::atomic<bool> progressShown{false}; // the terminal's progress line is cleared first

char* putDecimal(char* out, std::size_t value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

char* putText(char* out, const char* text) {
    while (*text != '\0') {
        *out++ = *text++;
    }
    return out;
}

std::size_t interruptedNote(char* buffer, std::size_t size) {
    const std::size_t total = sourcesTotal.load();
    const std::size_t converted = sourcesConverted.load();
    if (size < 160) {
        return 0;
    }
    char* p = putText(buffer, progressShown.load() ? "\r\033[K" : "");
    p = putText(p, "zurconvert-cli: interrupted: ");
    p = putDecimal(p, converted);
    p = putText(p, " of ");
    p = putDecimal(p, total);
    p = putText(p, " sources converted, ");
    p = putDecimal(p, total - converted);
    p = putText(p, " not\n");
    return static_cast<std::size_t>(p - buffer);
}

// Opening a FIFO waits for a writer, and a device may never end: a batch reads files only.
Status checkRegularFile(FileSystem& fs, const std::string& source) {
    FileInfo info;
    if (fs.info(source, info) == 0 &&
        (info.kind == FileKind::Device || info.kind == FileKind::Other)) {
        return fileAccessError(source, std::string(kNotRegularSource) + "; a batch reads files");
    }
    return {}; // a file, or the run's own error: missing, a folder, unreadable
}

} // namespace

std::string batchOutputPath(const std::string& source, const std::string& outputDir) {
    std::string folder = outputDir;
    if (folder.empty()) {
        folder = folderPrefix(source);
    } else if (!isPathSeparator(folder.back()) && fileNameStart(folder) != folder.size()) {
        folder += pathSeparator();
    }
    return folder + outputNameFor(fileNameOf(source));
}

std::vector<std::string> passOverOwnOutputs(FileSystem& fs, BatchRequest& request) {
    std::set<FileKey> outputs;
    for (const std::string& source : request.sources) {
        const std::string output = batchOutputPath(source, request.outputDir);
        outputs.insert(fileKey(fs, output));
        outputs.insert(fileKey(fs, datePathFor(output)));
    }
    std::vector<std::string> kept;
    std::vector<std::string> passedOver;
    for (std::string& source : request.sources) {
        (outputs.count(fileKey(fs, source)) != 0 ? passedOver : kept).push_back(std::move(source));
    }
    request.sources = std::move(kept);
    return passedOver;
}

std::string passedOverNote(const std::vector<std::string>& passedOver) {
    constexpr std::size_t kNamed = 3;
    std::string note =
        "zurconvert-cli: passed over " + std::to_string(passedOver.size()) +
        (passedOver.size() == 1 ? " source that is an output" : " sources that are outputs") +
        " of this batch: ";
    for (std::size_t i = 0; i < passedOver.size() && i < kNamed; ++i) {
        note += (i == 0 ? "" : ", ") + field(passedOver[i]);
    }
    return note + (passedOver.size() > kNamed ? ", ...\n" : "\n");
}

std::optional<std::string> batchRefusal(FileSystem& fs, const BatchRequest& request) {
    if (!request.outputDir.empty()) {
        FileInfo info;
        if (fs.info(request.outputDir, info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                return "the output folder " + request.outputDir + " does not exist";
            }
            return "the output folder " + request.outputDir +
                   " cannot be examined: " + std::strerror(errno);
        }
        if (info.kind != FileKind::Folder) {
            return "the output folder " + request.outputDir + " is not a folder";
        }
    }
    std::set<FileKey> outputs;
    for (const std::string& source : request.sources) {
        const std::string output = batchOutputPath(source, request.outputDir);
        if (!outputs.insert(fileKey(fs, output)).second) {
            return "two sources would write the same outputs: " + output;
        }
    }
    return std::nullopt;
}

std::string batchHeader(bool withoutFlow) {
    std::string header = "source\trecords";
    if (withoutFlow) {
        header.append("\twithout_flow");
    }
    for (const FigureSpec& figure : kFigures) {
        header.append("\t").append(figure.batchColumn);
    }
    return header.append("\terror\n");
}

std::string batchRow(const std::string& source, const Result<ConversionResult>& result,
                     bool withoutFlow) {
    std::string row = field(source);
    if (!result) {
        // Every column but the last empty: records, the left-out count, the figures.
        row.append(1 + (withoutFlow ? 1 : 0) + kFigureCount + 1, '\t');
        return row.append(field(failureReport(result.error()))).append("\n");
    }
    const ConversionResult& r = result.value();
    row.append("\t").append(std::to_string(r.recordCount));
    if (withoutFlow) {
        row.append("\t").append(std::to_string(r.withoutFlow));
    }
    for (const std::string& figure : r.figures.texts) {
        row.append("\t").append(field(figure));
    }
    return row.append("\t\n");
}

namespace {

// What one commit of a group may hold: the disk is waited for once per group, and a group
// waits for its slowest file, so it takes whatever is ready up to these. Sources ready beyond
// them hold up their workers until the group before is in place.
constexpr std::size_t kGroupFiles = 64;
constexpr std::size_t kGroupBytes = std::size_t{256} << 20;

} // namespace

int runBatch(const BatchRequest& request, FileSystem& fs, std::FILE* out, std::FILE* progress,
             std::FILE* warnings) {
    const std::size_t total = request.sources.size();
    std::vector<std::optional<Result<ConversionResult>>> results(total);
    std::mutex mutex;
    std::condition_variable finished; // a row can be printed
    std::condition_variable changed;  // the sources waiting to be put in place changed
    std::atomic<std::size_t> next{0};
    std::int64_t records = 0;
    std::size_t done = 0;
    std::size_t failures = 0;
    // Converted sources whose outputs wait for the committer, with their index.
    std::vector<std::pair<std::size_t, PreparedConversion>> ready;
    std::size_t readyFiles = 0;
    std::size_t readyBytes = 0;
    std::size_t workersLeft = 0;

    sourcesTotal = total;
    sourcesConverted = 0;
    progressShown = progress != nullptr;
    setInterruptNote(interruptedNote);
    // Under the lock: a source's row is ready.
    const auto report = [&](std::size_t i, Result<ConversionResult> result) {
        sourcesConverted += result ? 1 : 0;
        records += result ? result.value().recordCount : 0;
        failures += result ? 0 : 1;
        ++done;
        results[i] = std::move(result);
        finished.notify_all();
    };
    const auto work = [&] {
        for (std::size_t i; (i = next++) < total;) {
            const std::string& source = request.sources[i];
            ConversionRequest one = request.each;
            one.sourcePaths = {source};
            one.outputPath = batchOutputPath(source, request.outputDir);
            const Status regular = checkRegularFile(fs, source);
            auto prepared =
                regular ? prepareConversion(one, fs) : Result<PreparedConversion>(regular.error());
            std::unique_lock lock(mutex);
            if (!prepared) {
                report(i, prepared.error());
                continue;
            }
            const std::size_t files = prepared.value().outputs->fileCount();
            const std::size_t bytes = prepared.value().outputs->size();
            changed.wait(lock, [&] {
                return ready.empty() ||
                       (readyFiles + files <= kGroupFiles && readyBytes + bytes <= kGroupBytes);
            });
            ready.emplace_back(i, std::move(prepared.value()));
            readyFiles += files;
            readyBytes += bytes;
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        --workersLeft;
        changed.notify_all();
    };
    // Puts in place whatever sources are ready, a group at a time, until every worker is done.
    const auto commitReady = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !ready.empty() || workersLeft == 0; });
            if (ready.empty()) {
                return;
            }
            auto group = std::move(ready);
            ready.clear();
            readyFiles = 0;
            readyBytes = 0;
            changed.notify_all();
            lock.unlock();
            std::vector<PreparedConversion> runs;
            for (auto& [index, run] : group) {
                runs.push_back(std::move(run));
            }
            auto committed = commitConversions(runs);
            lock.lock();
            for (std::size_t k = 0; k < group.size(); ++k) {
                report(group[k].first, std::move(committed[k]));
            }
            // The rows go out before the files replaced are let go.
            lock.unlock();
            runs.clear();
            lock.lock();
        }
    };
    const std::size_t jobs =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, request.jobs)), total);
    workersLeft = jobs;
    std::vector<std::thread> workers;
    for (std::size_t j = 0; j < jobs; ++j) {
        workers.emplace_back(work);
    }
    std::thread committer(commitReady);

    // A report that cannot be written (its reader gone, its disk full) ends the batch as an
    // interruption would, but gently: no further source starts, and those in hand are finished
    // and put in place, so that what is said converted is.
    int reportError = 0;
    const auto writeReport = [&](const std::string& text) {
        if (!writeToStream(out, text)) {
            reportError = errno != 0 ? errno : EIO;
            next = total;
        }
    };
    writeReport(batchHeader(request.each.skipMissing));
    const auto start = std::chrono::steady_clock::now();
    bool anyFailed = false;
    std::size_t printed = 0;
    std::unique_lock lock(mutex);
    while (printed < total && reportError == 0) {
        finished.wait_for(lock, std::chrono::milliseconds(250));
        // Rows in the order given, each as soon as it and every row before it are done.
        while (printed < total && results[printed] && reportError == 0) {
            anyFailed = anyFailed || !*results[printed];
            const std::string row =
                batchRow(request.sources[printed], *results[printed], request.each.skipMissing);
            const std::vector<std::string> said = *results[printed]
                                                      ? runWarnings(results[printed]->value())
                                                      : std::vector<std::string>();
            for (const std::string& warning : said) {
                if (warnings == nullptr) {
                    break;
                }
                // The progress line shares the terminal: clear it first.
                writeToStream(warnings, std::string(progress == warnings ? "\r\033[K" : "") +
                                            field(request.sources[printed]) + ": " + warning +
                                            "\n");
            }
            results[printed].reset(); // a row printed needs no keeping
            ++printed;
            writeReport(row);
        }
        std::fflush(out);
        if (progress != nullptr) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(progress, "\r\033[K%zu of %zu files, %.2fM records/s, %zu failed", done,
                         total, seconds > 0 ? static_cast<double>(records) / seconds / 1e6 : 0.0,
                         failures);
            std::fflush(progress);
        }
    }
    lock.unlock();
    for (std::thread& worker : workers) {
        worker.join();
    }
    committer.join();
    setInterruptNote(nullptr);
    if (progress != nullptr) {
        std::fputs("\r\033[K", progress);
        std::fflush(progress);
    }
    if (reportError != 0) {
        const std::size_t converted = sourcesConverted.load();
        writeToStream(stderr, reportWriteFailure(reportError) +
                                  "zurconvert-cli: " + std::to_string(converted) + " of " +
                                  std::to_string(total) + " sources converted, " +
                                  std::to_string(total - converted) + " not\n");
        return 1;
    }
    return anyFailed ? 1 : 0;
}

} // namespace zur
