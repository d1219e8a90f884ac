#include "batch.h"

#include "runtime/file_system.h"
#include "runtime/platform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

} // namespace

std::string batchOutputPath(const std::string& source, const std::string& outputDir) {
    std::string folder = outputDir;
    if (folder.empty()) {
        folder = folderPrefix(source);
    } else if (!isPathSeparator(folder.back()) && fileNameStart(folder) != folder.size()) {
        folder += pathSeparator();
    }
    return folder + fileNameOf(source) + ".Out.txt";
}

std::optional<std::string> batchRefusal(const BatchRequest& request) {
    if (!request.outputDir.empty()) {
        FileInfo info;
        if (systemFileSystem().info(request.outputDir, info) != 0 ||
            info.kind != FileKind::Folder) {
            return "the output folder " + request.outputDir + " does not exist";
        }
    }
    std::set<std::string> outputs;
    for (const std::string& source : request.sources) {
        const std::string output = batchOutputPath(source, request.outputDir);
        if (!outputs.insert(output).second) {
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
        return row.append(field(result.error().message())).append("\n");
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

int runBatch(const BatchRequest& request, std::FILE* out, std::FILE* progress,
             std::FILE* warnings) {
    const std::size_t total = request.sources.size();
    std::vector<std::optional<Result<ConversionResult>>> results(total);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::int64_t records = 0;
    std::size_t done = 0;
    std::size_t failures = 0;

    const auto work = [&] {
        for (std::size_t i; (i = next++) < total;) {
            const std::string& source = request.sources[i];
            ConversionRequest one = request.each;
            one.sourcePath = source;
            one.outputPath = batchOutputPath(source, request.outputDir);
            Result<ConversionResult> result = runConversion(one);
            std::lock_guard lock(mutex);
            records += result ? result.value().recordCount : 0;
            failures += result ? 0 : 1;
            ++done;
            results[i] = std::move(result);
            finished.notify_all();
        }
    };
    const std::size_t jobs =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, request.jobs)), total);
    std::vector<std::thread> workers;
    for (std::size_t j = 0; j < jobs; ++j) {
        workers.emplace_back(work);
    }

    writeToStream(out, batchHeader(request.each.skipMissing));
    const auto start = std::chrono::steady_clock::now();
    bool anyFailed = false;
    std::size_t printed = 0;
    std::unique_lock lock(mutex);
    while (printed < total) {
        finished.wait_for(lock, std::chrono::milliseconds(250));
        // Rows in the order given, each as soon as it and every row before it are done.
        while (printed < total && results[printed]) {
            anyFailed = anyFailed || !*results[printed];
            const std::string row =
                batchRow(request.sources[printed], *results[printed], request.each.skipMissing);
            const auto warning =
                *results[printed] ? timeOrderWarning(results[printed]->value()) : std::nullopt;
            if (warnings != nullptr && warning) {
                // The progress line shares the terminal: clear it first.
                writeToStream(warnings, std::string(progress == warnings ? "\r\033[K" : "") +
                                            field(request.sources[printed]) + ": " + *warning +
                                            "\n");
            }
            results[printed].reset(); // a row printed needs no keeping
            ++printed;
            writeToStream(out, row);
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
    if (progress != nullptr) {
        std::fputs("\r\033[K", progress);
        std::fflush(progress);
    }
    return anyFailed ? 1 : 0;
}

} // namespace zur
