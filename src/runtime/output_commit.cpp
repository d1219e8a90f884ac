// SPDX-License-Identifier: Apache-2.0
#include "runtime/output_commit.h"

#include <algorithm>

namespace zur {

// One output: its file, the thread that writes it and the buffer in front of them.
struct OutputCommit::Output {
    Output(FileSystem& fs, std::string path)
        : file(fs, std::move(path)), writer(file), buffer(writer) {}
    // The writer may still read the buffer's last block; what it made of it no longer matters.
    ~Output() { static_cast<void>(writer.wait()); }
    AtomicFile file;
    BackgroundWriter writer;
    OutputBuffer buffer;
};

OutputCommit::OutputCommit(FileSystem& fs) : fs_(fs) {}

OutputCommit::~OutputCommit() = default;

Result<OutputBuffer*> OutputCommit::open(std::string targetPath) {
    auto output = std::make_unique<Output>(fs_, std::move(targetPath));
    if (Status done = output->file.open(); !done) {
        return done.error();
    }
    outputs_.push_back(std::move(output));
    return &outputs_.back()->buffer;
}

Status OutputCommit::replaceHead(const OutputBuffer* buffer, std::string_view head,
                                 std::size_t oldHeadSize) {
    const auto owner = std::find_if(outputs_.begin(), outputs_.end(), [buffer](const auto& output) {
        return &output->buffer == buffer;
    });
    std::unique_ptr<Output>& old = *owner;
    if (Status flushed = old->buffer.flush(); !flushed) {
        return flushed;
    }
    if (Status written = old->writer.wait(); !written) {
        return written;
    }
    auto rebuilt = std::make_unique<Output>(fs_, old->file.targetPath());
    if (Status done = rebuilt->file.open(); !done) {
        return done;
    }
    if (Status done = rebuilt->file.write(head); !done) {
        return done;
    }
    if (Status done = rebuilt->file.appendFrom(old->file, oldHeadSize); !done) {
        return done;
    }
    old = std::move(rebuilt); // the first temporary goes
    return {};
}

void OutputCommit::startSyncing(const OutputBuffer* except) {
    for (const auto& output : outputs_) {
        if (&output->buffer != except && output->buffer.flush().ok()) {
            output->writer.startSync();
        }
    }
}

Status OutputCommit::finishWriting() {
    for (const auto& output : outputs_) {
        if (Status flushed = output->buffer.flush(); !flushed) {
            return flushed;
        }
    }
    for (const auto& output : outputs_) {
        if (Status written = output->writer.wait(); !written) {
            return written;
        }
        output->buffer.letGoOfBlocks();
    }
    return {};
}

std::size_t OutputCommit::size() const {
    std::size_t bytes = 0;
    for (const auto& output : outputs_) {
        bytes += output->file.size();
    }
    return bytes;
}

Status OutputCommit::commit() {
    return commitGroup({this}).front();
}

std::vector<Status> OutputCommit::commitGroup(const std::vector<OutputCommit*>& group) {
    std::vector<Status> done(group.size());
    // One step for every output of every commit that has not failed; the first output that
    // fails it fails its commit, and the rest of that commit is left out of the later steps.
    const auto forEachOutput = [&](auto step) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (const auto& output : group[i]->outputs_) {
                if (!done[i]) {
                    break;
                }
                done[i] = step(*output);
            }
        }
    };
    for (std::size_t i = 0; i < group.size(); ++i) {
        done[i] = group[i]->finishWriting();
    }
    // The disk gets every file's data at once, and each sync, on its file's own thread, then
    // waits for its own while the others wait for theirs.
    forEachOutput([](Output& output) {
        output.file.startWriteback();
        return Status();
    });
    forEachOutput([](Output& output) {
        output.writer.startSync();
        return Status();
    });
    forEachOutput([](Output& output) { return output.writer.wait(); });
    // A file that cannot be replaced is found before any other is, so that no run leaves a
    // new file beside an old one for that reason.
    forEachOutput([](Output& output) { return output.file.checkReplaceable(); });
    std::vector<Output*> placed;
    forEachOutput([&placed](Output& output) {
        Status inPlace = output.file.putInPlace();
        if (inPlace) {
            placed.push_back(&output);
        }
        return inPlace;
    });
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
    return done;
}

Status writeWholeFile(const std::string& path, std::string_view bytes, FileSystem& fs) {
    OutputCommit commit(fs);
    auto opened = commit.open(path);
    if (!opened) {
        return opened.error();
    }
    if (Status written = opened.value()->append(bytes); !written) {
        return written;
    }
    return commit.commit();
}

} // namespace zur
