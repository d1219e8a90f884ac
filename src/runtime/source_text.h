// SPDX-License-Identifier: Apache-2.0
#pragma once
// A source's bytes as the text its lines are read from. A gzip stream — known by its first two
// bytes, 1F 8B, whatever the file is called — is inflated member after member on a thread of its
// own, a few blocks ahead of the reader, so that memory stays flat and the inflating overlaps
// the parsing; any other source passes through untouched.
//
// Each member's CRC-32 and length are checked against its trailer before any text after the
// member is handed on, and before the stream is known whole: by zlib as it inflates, or — for
// a large stream on a machine with cores to spare — on a thread of its own beside the inflating
// one, which is then free to inflate only. Either way a damaged member fails alike.

#include "runtime/byte_source.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zur {

/// How a gzip stream is inflated. The defaults suit every source; the sizes are for the tests.
struct Inflating {
    std::size_t inputBytes = std::size_t{128} << 10; // read from the raw source at a time
    std::size_t blockBytes = std::size_t{1} << 20;   // of text handed on at a time
    /// The members' checks on a thread of their own (true) or by zlib (false); unset, on a
    /// thread of their own where the machine has cores to spare and the stream is not small.
    std::optional<bool> checkAside;
};

class SourceText final : public ByteSource {
public:
    /// `raw` is read only through this from now on and must outlive it; `name` is how a message
    /// names the source.
    SourceText(ByteSource& raw, std::string name, Inflating inflating = {});
    ~SourceText() override;
    SourceText(const SourceText&) = delete;
    SourceText& operator=(const SourceText&) = delete;

    /// Looks at the first bytes now, starting the inflating thread for a gzip stream; the first
    /// read does it when this was not called.
    void decide();
    /// Fails with error 13 naming the source when the stream is damaged or cut short; else as
    /// the raw source fails.
    Result<std::size_t> read(char* buffer, std::size_t size) override;
    /// A stream is known whole only at its end: a damaged one reads as text up to its damage,
    /// and that damage, not what the text made of it, is the error to report.
    Status failureInRest() override;
    /// The raw source's where it is text; unknown where it is inflated.
    std::optional<std::uint64_t> sizeHint() const override;

    /// Known after the first read.
    bool compressed() const { return inflater_ != nullptr; }

private:
    class Inflater;

    ByteSource& raw_;
    std::string name_;
    Inflating inflating_;
    bool decided_ = false;
    std::optional<RunError> peekFailure_; // the raw source's, while deciding
    std::string prefix_;                  // the bytes looked at to decide, still to be handed on
    std::unique_ptr<Inflater> inflater_;
};

} // namespace zur
