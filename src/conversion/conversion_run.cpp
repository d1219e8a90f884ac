#include "conversion/conversion_run.h"

#include "conversion/conversion_pass.h"
#include "conversion/output_files.h"
#include "runtime/atomic_file.h"
#include "runtime/background_writer.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zur {

namespace {

// One chosen output: its file, the thread that writes it and the buffer in front of them.
struct Output {
    Output(FileSystem& fs, std::string path)
        : file(fs, std::move(path)), writer(file), buffer(writer) {}
    ~Output() { writer.wait(); } // the writer may still read the buffer's last block
    AtomicFile file;
    BackgroundWriter writer;
    OutputBuffer buffer;
};

// The Date header names the last station, known only at the end; the pass wrote the first one.
// When they differ, the file is rebuilt behind the right header.
std::optional<RunError> correctDateHeader(FileSystem& fs, std::unique_ptr<Output>& date,
                                          const PassResult& pass) {
    if (pass.lastStation == pass.firstStation) {
        return std::nullopt;
    }
    auto rebuilt = std::make_unique<Output>(fs, date->file.targetPath());
    if (auto failure = rebuilt->file.open()) {
        return failure;
    }
    if (!rebuilt->file.write(dateHeader(pass.lastStation)) ||
        !rebuilt->file.appendFrom(date->file, dateHeader(pass.firstStation).size()) ||
        !rebuilt->file.syncData()) {
        return rebuilt->file.error();
    }
    date = std::move(rebuilt);
    return std::nullopt;
}

// Both files' last blocks and syncs go on at once. The VASK input file is put in place first,
// then the Date file; their folder is synced once for both renames (twice only when links lead
// to two folders), and only then are the files they replaced let go.
std::optional<RunError> putOutputsInPlace(FileSystem& fs, std::unique_ptr<Output>& vask,
                                          std::unique_ptr<Output>& date, const PassResult& pass) {
    for (Output* output : {vask.get(), date.get()}) {
        if (output != nullptr && !output->buffer.flush()) {
            return output->file.error();
        }
    }
    for (Output* output : {vask.get(), date.get()}) {
        if (output != nullptr) {
            output->writer.startSync();
        }
    }
    std::optional<RunError> failure;
    std::vector<Output*> placed;
    if (vask) {
        if (!vask->writer.wait()) {
            failure = vask->file.error();
        } else if (auto notPlaced = vask->file.putInPlace()) {
            failure = notPlaced;
        } else {
            placed.push_back(vask.get());
        }
    }
    if (date && !failure) {
        if (!date->writer.wait()) {
            failure = date->file.error();
        } else if (auto notRebuilt = correctDateHeader(fs, date, pass)) {
            failure = notRebuilt;
        } else if (auto notPlaced = date->file.putInPlace()) {
            failure = notPlaced;
        } else {
            placed.push_back(date.get());
        }
    }
    std::vector<std::string> folders;
    for (Output* output : placed) {
        std::string folder = output->file.folder();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            output->file.syncFolder();
            folders.push_back(std::move(folder));
        }
    }
    for (Output* output : placed) {
        output->writer.startRelease();
    }
    return failure;
}

} // namespace

Result<ConversionResult> runConversion(const ConversionRequest& request, FileSystem& fs) {
    auto opened = FileByteSource::open(request.sourcePath);
    if (!opened) {
        return opened.error();
    }
    FileByteSource& source = *opened.value();

    std::unique_ptr<Output> vask;
    std::unique_ptr<Output> date;
    const std::string datePath = datePathFor(request.outputPath);
    for (const auto& [wanted, path] : {std::pair{request.writeVask, request.outputPath},
                                       std::pair{request.writeDate, datePath}}) {
        if (wanted && source.isSameFileAs(path)) {
            return fileAccessError(path, "is the source file itself");
        }
    }
    if (request.writeVask) {
        vask = std::make_unique<Output>(fs, request.outputPath);
        if (auto failure = vask->file.open()) {
            return *failure;
        }
        if (!vask->buffer.append(kVaskHeader)) {
            return vask->file.error();
        }
    }
    if (request.writeDate) {
        date = std::make_unique<Output>(fs, datePath);
        if (auto failure = date->file.open()) {
            return *failure;
        }
    }

    LineReader reader(source);
    bool outputFailed = false;
    auto pass = convertLines(
        reader, PassOutputs{vask ? &vask->buffer : nullptr, date ? &date->buffer : nullptr},
        &outputFailed);
    if (!pass) {
        if (vask) {
            vask->writer.wait();
        }
        if (date) {
            date->writer.wait();
        }
        if (outputFailed) {
            return (vask && vask->buffer.failed()) ? vask->file.error() : date->file.error();
        }
        return pass.error();
    }
    if (auto failure = putOutputsInPlace(fs, vask, date, pass.value())) {
        return *failure;
    }
    return ConversionResult{pass.value().recordCount, pass.value().figures};
}

} // namespace zur
