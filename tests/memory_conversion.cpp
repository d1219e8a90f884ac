// SPDX-License-Identifier: Apache-2.0
#include "memory_conversion.h"

#include "runtime/byte_sink.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"
#include "runtime/source_text.h"

namespace zur {

namespace {

// One pass runs from the bytes in memory through SourceText and LineReader into two OutputBuffers,
// each over a StringSink. The vask and date outputs are collected as strings.
Result<MemoryConversion> convertOnce(std::string_view source, const PassOptions& options) {
    MemoryByteSource bytes(source);
    SourceText text(bytes, "the source");
    LineReader reader(text);
    StringSink vaskSink;
    StringSink dateSink;
    OutputBuffer vask(vaskSink);
    OutputBuffer date(dateSink);
    // When the pass rewrites the Date head, the buffer is flushed first so that all rows written
    // so far are in dateSink.bytes. The first oldHeadSize bytes are then swapped for the new head,
    // and the flush's status is returned.
    RecordOutputs outputs(&vask, &date, [&](std::string_view head, std::size_t oldHeadSize) {
        Status flushed = date.flush();
        dateSink.bytes.replace(0, oldHeadSize, head);
        return flushed;
    });
    auto pass = passOverSource(reader, outputs, options);
    if (!pass) {
        return pass.error();
    }
    // The vask output is flushed before the date output, and the first failure ends the conversion
    // with its error.
    if (Status flushed = vask.flush(); !flushed) {
        return flushed.error();
    }
    if (Status flushed = date.flush(); !flushed) {
        return flushed.error();
    }
    return MemoryConversion{std::move(pass.value()), std::move(vaskSink.bytes),
                            std::move(dateSink.bytes)};
}

} // namespace

Result<MemoryConversion> convertBytes(std::string_view source, const PassOptions& options) {
    auto converted = convertOnce(source, options);
    // Only a NotInOrder failure leads to a second pass. A success, or any other error, is returned
    // unchanged.
    if (converted || converted.error().cause != ErrorCause::NotInOrder) {
        return converted;
    }
    // As a run does: afresh, every reading kept.
    PassOptions keeping = options;
    // The second pass runs with streamInOrder off. A fresh HydrographSummary replaces any summary
    // the caller gave, so readings added during the failed pass are not kept.
    keeping.streamInOrder = false;
    if (keeping.hydrograph != nullptr) {
        *keeping.hydrograph = HydrographSummary();
    }
    return convertOnce(source, keeping);
}

} // namespace zur
