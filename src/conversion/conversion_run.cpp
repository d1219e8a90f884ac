#include "conversion/conversion_run.h"

#include "conversion/conversion_pass.h"
#include "conversion/output_files.h"
#include "runtime/atomic_file.h"
#include "runtime/background_writer.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"

#include <memory>
#include <optional>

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
    // Both files' last blocks and syncs go on at once; the VASK input file is put in place as
    // soon as it is on the disk, while the Date file may still be syncing.
    if (vask && !vask->buffer.flush()) {
        return vask->file.error();
    }
    if (date && !date->buffer.flush()) {
        return date->file.error();
    }
    if (vask) {
        vask->writer.startSync();
    }
    if (date) {
        date->writer.startSync();
    }
    if (vask) {
        if (!vask->writer.wait()) {
            return vask->file.error();
        }
        if (auto failure = vask->file.commit()) {
            return *failure;
        }
        vask->writer.startRelease(); // while the Date file is finished
    }
    if (date) {
        if (!date->writer.wait()) {
            return date->file.error();
        }
        if (auto failure = correctDateHeader(fs, date, pass.value())) {
            return *failure;
        }
        if (auto failure = date->file.commit()) {
            return *failure;
        }
        date->writer.startRelease();
    }
    return ConversionResult{pass.value().recordCount, pass.value().figures};
}

} // namespace zur
