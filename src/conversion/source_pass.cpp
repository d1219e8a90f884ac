// SPDX-License-Identifier: Apache-2.0
#include "conversion/source_pass.h"

#include "conversion/service_source.h"
#include "conversion/source_form.h"
#include "conversion/tab_blocks.h"
#include "conversion/tab_reader.h"

namespace zur {

namespace {

Result<ConversionResult> passOverTab(LineReader& lines, ReadingPass& pass,
                                     const PassOptions& options) {
    // The reader collects names for a picture only when a hydrograph summary was given.
    TabReader reader(lines, TabReadOptions{options.flowColumn, options.times,
                                           options.hydrograph != nullptr, options.parameter});
    // Times shown other than as written are the parser's own text, which does not last.
    const Status read = options.times == ShownTimes::AsGiven
                            ? readTabInBlocks(lines, reader, pass, tabBlocks())
                            : reader.read(pass);
    // A failed read skips finish, so finish only judges a source that was read to its end.
    if (!read) {
        return read.error();
    }
    if (Status done = reader.finish(); !done) {
        return done.error();
    }
    auto result = pass.finish(reader.endLine());
    // Warnings move into the result only when the pass succeeded; a failed pass drops them.
    if (result) {
        for (std::string& warning : reader.warnings()) {
            result.value().warnings.push_back(std::move(warning));
        }
    }
    return result;
}

Result<ConversionResult> passOverForm(LineReader& lines, RecordOutputs& outputs,
                                      const PassOptions& options) {
    // Outputs are started before the form is known, so even a source whose form cannot be told has
    // started outputs.
    if (Status started = outputs.start(); !started) {
        return started.error();
    }
    const Result<SourceForm> form = sourceFormOf(lines);
    if (!form) {
        return form.error();
    }
    ReadingPass pass(outputs, PassSettings{options.skipMissing, options.hydrograph});
    switch (form.value()) {
    case SourceForm::Tab:
        return passOverTab(lines, pass, options);
    case SourceForm::Csv:
    case SourceForm::GeoJson:
        return passOverServiceSource(lines, form.value(), pass, options);
    }
    // Reached only for a form outside the listed ones, which is read as tab-separated.
    return passOverTab(lines, pass, options);
}

} // namespace

Result<ConversionResult> passOverSource(LineReader& lines, RecordOutputs& outputs,
                                        const PassOptions& options) {
    auto result = passOverForm(lines, outputs, options);
    // NotInOrder leaves the rest unread, since the caller converts the record again. Any other
    // failure gives way to a failure found further on in the source.
    if (!result && result.error().cause != ErrorCause::NotInOrder) {
        if (Status done = lines.source().failureInRest(); !done) {
            return done.error();
        }
    }
    return result;
}

} // namespace zur
