// SPDX-License-Identifier: Apache-2.0
#include "conversion/conversion_run.h"

#include "conversion/joined_sources.h"
#include "conversion/output_files.h"
#include "conversion/record_outputs.h"
#include "conversion/source_pass.h"
#include "runtime/atomic_file.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"
#include "runtime/output_commit.h"
#include "runtime/same_file.h"
#include "runtime/source_text.h"

#include <memory>

namespace zur {

std::optional<std::string> timeOrderWarning(const ConversionResult& result) {
    if (result.outOfOrder == 0) {
        return std::nullopt;
    }
    return "Warning: line " + std::to_string(result.firstOutOfOrderLine) +
           ": reading time not later than the reading before it (" +
           std::to_string(result.outOfOrder) + " readings out of time order)";
}

// The time-order line, if any, comes first, followed by copies of the run's own warnings in the
// order they were stored; `result` itself is left unchanged.
std::vector<std::string> runWarnings(const ConversionResult& result) {
    std::vector<std::string> warnings;
    if (auto warning = timeOrderWarning(result)) {
        warnings.push_back(std::move(*warning));
    }
    warnings.insert(warnings.end(), result.warnings.begin(), result.warnings.end());
    return warnings;
}

// Checks the pairs in the order given and refuses on the first match. An empty path is skipped, so
// a caller can pass an empty string for an output that was not asked for.
Status sameFileRefused(FileSystem& fs, const std::string& path,
                       std::initializer_list<std::pair<const char*, std::string>> others) {
    for (const auto& [what, other] : others) {
        if (!other.empty() && sameFile(fs, path, other)) {
            return fileRefused(path,
                               std::string("is the same file as ") + what + " '" + other + "'");
        }
    }
    return {};
}

namespace {

using OpenSources = std::vector<std::unique_ptr<FileByteSource>>;

// Every source is opened before any is read, so that a join fails at once for a missing page
// rather than after reading the others.
Result<OpenSources> openSources(const std::vector<std::string>& paths, FileSystem& fs) {
    OpenSources opened;
    for (const std::string& path : paths) {
        auto one = FileByteSource::open(path, fs);
        if (!one) {
            return one.error();
        }
        opened.push_back(std::move(one.value()));
    }
    return opened;
}

// One try at the run over the sources opened: its outputs opened, the sources read once.
Result<PreparedConversion> convertOpened(const ConversionRequest& request, FileSystem& fs,
                                         OpenSources& sources, bool streamInOrder) {
    // Every wanted output is opened through one `OutputCommit` before the pass reads anything. The
    // commit lives on the heap so that its ownership can move into the `PreparedConversion` when
    // the run succeeds.
    const std::string datePath = datePathFor(request.outputPath);
    auto commit = std::make_unique<OutputCommit>(fs);
    OutputCommit& outputs = *commit;
    OutputBuffer* vask = nullptr;
    if (request.writeVask) {
        auto opened = outputs.open(request.outputPath);
        if (!opened) {
            return opened.error();
        }
        vask = opened.value();
    }
    OutputBuffer* date = nullptr;
    if (request.writeDate) {
        auto opened = outputs.open(datePath);
        if (!opened) {
            return opened.error();
        }
        date = opened.value();
    }

    OutputBuffer* picture = nullptr;
    if (!request.picturePath.empty()) {
        auto opened = outputs.open(request.picturePath);
        if (!opened) {
            return opened.error();
        }
        picture = opened.value();
    }
    // A summary is built only when the lines are wanted in the result or a picture is to be drawn;
    // otherwise the pass gets a null hydrograph and feeds it nothing.
    const bool wantLines = request.wantHydrograph || picture != nullptr;
    std::unique_ptr<HydrographSummary> summary;
    if (wantLines) {
        summary = std::make_unique<HydrographSummary>();
    }

    // The pass hands back a new Date header and the size of the one written before it; this
    // forwards both to the commit, so that the head already in the Date buffer can be replaced.
    RecordOutputs written(vask, date, [&](std::string_view head, std::size_t oldHeadSize) {
        return outputs.replaceHead(date, head, oldHeadSize);
    });
    // `streamInOrder` is true on a first try unless every reading is to be kept; the retry in
    // `prepareConversion` passes false.
    const PassOptions options{request.flowColumn, request.skipMissing, summary.get(), request.times,
                              request.parameter,  request.station,     streamInOrder};
    Result<ConversionResult> converted =
        passOverSources(sources, request.sourcePaths, written, options);
    if (!converted) {
        return converted.error();
    }
    ConversionResult& result = converted.value();
    std::optional<HydrographLines> lines;
    if (wantLines) {
        // Computed once and used for both the picture and the result. When `picture` is set,
        // `wantLines` is true, so `*lines` below always holds a value.
        lines = summary->lines(result.flowColumn, result.hasSkip, result.skipStart, result.skipEnd);
    }
    if (picture != nullptr) {
        // The other files are whole: the disk syncs them while the picture is drawn.
        outputs.startSyncing(picture);
        // Without a `renderPicture` function, a picture that was asked for fails with an access
        // error naming its path.
        auto bytes =
            request.renderPicture
                ? request.renderPicture(*lines)
                : Result<std::string>(fileAccessError(request.picturePath, "no way to draw it"));
        if (!bytes) {
            return bytes.error();
        }
        if (Status written = picture->append(bytes.value()); !written) {
            return written.error();
        }
    }
    // Reached only after the picture's bytes are appended, so the outputs are finished as a whole.
    // On failure the commit is dropped along with this call's result.
    if (Status written = outputs.finishWriting(); !written) {
        return written.error();
    }
    // The lines move into the result only when asked for; a run that wants just a picture file
    // leaves `result.hydrograph` empty.
    if (request.wantHydrograph) {
        result.hydrograph = std::move(lines);
    }
    // Pushed after any warnings the pass already stored, so `runWarnings` lists it last.
    if (request.writeDate && result.stations > 1) {
        // The Date file keeps its one-station form, which a reader takes as the one site's.
        result.warnings.push_back("Warning: the Date file holds the readings of " +
                                  std::to_string(result.stations) +
                                  " stations under the name of the last (" + result.lastStation +
                                  "); convert each site on its own for a Date file per site");
    }
    return PreparedConversion{std::move(commit), std::move(result)};
}

} // namespace

Result<PreparedConversion> prepareConversion(const ConversionRequest& request, FileSystem& fs) {
    // Refused before any file is opened.
    if (request.sourcePaths.empty()) {
        return noFile("no source file was given");
    }
    auto opened = openSources(request.sourcePaths, fs);
    if (!opened) {
        return opened.error();
    }
    // Every source is checked against each output that is wanted; an output not asked for is not
    // compared. The message depends on whether one source or several were given.
    const std::string datePath = datePathFor(request.outputPath);
    for (const std::string& sourcePath : request.sourcePaths) {
        for (const auto& [wanted, path] :
             {std::pair{request.writeVask, request.outputPath},
              std::pair{request.writeDate, datePath},
              std::pair{!request.picturePath.empty(), request.picturePath}}) {
            if (wanted && sameFile(fs, sourcePath, path)) {
                return fileRefused(path, request.sourcePaths.size() > 1
                                             ? "is one of the source files"
                                             : "is the source file itself");
            }
        }
    }
    // The Date file is written after the VASK input file and would replace it.
    if (request.writeVask && request.writeDate) {
        if (const Status apart =
                sameFileRefused(fs, datePath, {{"the VASK input file", request.outputPath}});
            !apart) {
            return apart.error();
        }
    }
    if (!request.picturePath.empty()) {
        const Status apart = sameFileRefused(
            fs, request.picturePath,
            {{"the VASK input file", request.writeVask ? request.outputPath : std::string()},
             {"the Date file", request.writeDate ? datePath : std::string()}});
        if (!apart) {
            return apart.error();
        }
    }

    // The first try streams readings unless every one is to be kept.
    auto prepared = convertOpened(request, fs, opened.value(),
                                  request.serviceReadings != ServiceReadings::KeepAll);
    // Only a `NotInOrder` failure under `StreamWhileInOrder` leads to a second try; success, any
    // other error and `StreamOnly` all return the first result.
    if (prepared || prepared.error().cause != ErrorCause::NotInOrder ||
        request.serviceReadings == ServiceReadings::StreamOnly) {
        return prepared;
    }
    // Not in order after all: the first try's outputs are gone, unfinished, leaving every target
    // as it was; this one keeps every reading, the sources read again from their start.
    opened.value().clear();
    opened = openSources(request.sourcePaths, fs);
    if (!opened) {
        return opened.error();
    }
    return convertOpened(request, fs, opened.value(), false);
}

// Prepare and commit in sequence: an error from either step is returned, and the result is given
// back only after its outputs are in place.
Result<ConversionResult> runConversion(const ConversionRequest& request, FileSystem& fs) {
    auto prepared = prepareConversion(request, fs);
    if (!prepared) {
        return prepared.error();
    }
    if (Status done = prepared.value().outputs->commit(); !done) {
        return done.error();
    }
    return std::move(prepared.value().result);
}

// Commit pointers are gathered in group order. Each status from `commitGroup` is paired with the
// run at the same index, and a successful run's result is moved out of `group`, while the runs
// themselves stay with the caller.
std::vector<Result<ConversionResult>> commitConversions(std::vector<PreparedConversion>& group) {
    std::vector<OutputCommit*> commits;
    for (PreparedConversion& run : group) {
        commits.push_back(run.outputs.get());
    }
    const std::vector<Status> done = OutputCommit::commitGroup(commits);
    std::vector<Result<ConversionResult>> results;
    for (std::size_t i = 0; i < group.size(); ++i) {
        results.push_back(done[i] ? Result<ConversionResult>(std::move(group[i].result))
                                  : Result<ConversionResult>(done[i].error()));
    }
    return results;
}

} // namespace zur
