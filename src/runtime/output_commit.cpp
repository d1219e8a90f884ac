#include "runtime/output_commit.h"

#include <algorithm>

namespace zur {

// One output: its file, the thread that writes it and the buffer in front of them.
struct OutputCommit::Output {
    Output(FileSystem& fs, std::string path)
        : file(fs, std::move(path)), writer(file), buffer(writer) {}
    ~Output() { writer.wait(); } // the writer may still read the buffer's last block
    AtomicFile file;
    BackgroundWriter writer;
    OutputBuffer buffer;
};

OutputCommit::OutputCommit(FileSystem& fs) : fs_(fs) {}

OutputCommit::~OutputCommit() = default;

Result<OutputBuffer*> OutputCommit::open(std::string targetPath) {
    auto output = std::make_unique<Output>(fs_, std::move(targetPath));
    if (auto failure = output->file.open()) {
        return *failure;
    }
    outputs_.push_back(std::move(output));
    return &outputs_.back()->buffer;
}

std::optional<RunError> OutputCommit::writeFailure() {
    for (const auto& output : outputs_) {
        if (output->buffer.failed()) {
            output->writer.wait();
            return output->file.error();
        }
    }
    return std::nullopt;
}

std::optional<RunError> OutputCommit::replaceHead(const OutputBuffer* buffer, std::string_view head,
                                                  std::size_t oldHeadSize) {
    const auto owner = std::find_if(outputs_.begin(), outputs_.end(), [buffer](const auto& output) {
        return &output->buffer == buffer;
    });
    std::unique_ptr<Output>& old = *owner;
    if (!old->buffer.flush() || !old->writer.wait()) {
        return old->file.error();
    }
    auto rebuilt = std::make_unique<Output>(fs_, old->file.targetPath());
    if (auto failure = rebuilt->file.open()) {
        return failure;
    }
    if (!rebuilt->file.write(head) || !rebuilt->file.appendFrom(old->file, oldHeadSize)) {
        return rebuilt->file.error();
    }
    old = std::move(rebuilt); // the first temporary goes
    return std::nullopt;
}

std::optional<RunError> OutputCommit::commit() {
    for (const auto& output : outputs_) {
        if (!output->buffer.flush()) {
            output->writer.wait();
            return output->file.error();
        }
    }
    for (const auto& output : outputs_) {
        output->writer.startSync();
    }
    for (const auto& output : outputs_) {
        if (!output->writer.wait()) {
            return output->file.error();
        }
    }
    // A file that cannot be replaced is found before any other is, so that no run leaves a
    // new file beside an old one for that reason.
    for (const auto& output : outputs_) {
        if (auto refused = output->file.checkReplaceable()) {
            return refused;
        }
    }
    std::optional<RunError> failure;
    std::vector<Output*> placed;
    for (const auto& output : outputs_) {
        if (auto notPlaced = output->file.putInPlace()) {
            failure = notPlaced;
            break;
        }
        placed.push_back(output.get());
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

std::optional<RunError> writeWholeFile(const std::string& path, std::string_view bytes,
                                       FileSystem& fs) {
    OutputCommit commit(fs);
    auto opened = commit.open(path);
    if (!opened) {
        return opened.error();
    }
    if (!opened.value()->append(bytes)) {
        return commit.writeFailure();
    }
    return commit.commit();
}

} // namespace zur
