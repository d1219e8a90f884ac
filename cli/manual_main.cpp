// SPDX-License-Identifier: Apache-2.0
// Writes the console program's manual sections to the file named, for help2man --include.

#include "manual.h"
#include "runtime/file_system.h"
#include "runtime/output_commit.h"

#include <cstdio>

namespace {

// Put in place as every output is, so that an interrupted build never leaves half a page.
zur::Status writeWhole(const std::string& path, const std::string& text) {
    zur::OutputCommit outputs(zur::systemFileSystem());
    auto opened = outputs.open(path);
    if (!opened) {
        return opened.error();
    }
    if (zur::Status done = opened.value()->append(text); !done) {
        return done;
    }
    if (zur::Status done = outputs.finishWriting(); !done) {
        return done;
    }
    return outputs.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zurconvert-cli-manual INCLUDE-FILE\n", stderr);
        return 2;
    }
    if (const zur::Status done = writeWhole(argv[1], zur::manualSections()); !done) {
        std::fprintf(stderr, "%s\n", done.error().message().c_str());
        return 1;
    }
    return 0;
}
