// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_source.h"

#include "conversion/csv_reader.h"
#include "conversion/geojson_reader.h"
#include "conversion/in_order_stream.h"
#include "conversion/parameter_names.h"
#include "conversion/reading_collector.h"
#include "conversion/service_record.h"

#include <string>

namespace zur {

namespace {

// The text from where the lines stopped, as bytes: GeoJSON is no text of lines.
class LineReaderBytes final : public ByteSource {
public:
    // Keeps a reference to `lines`, so it must not outlive it; reads carry on from wherever line
    // reading stopped.
    explicit LineReaderBytes(LineReader& lines) : lines_(lines) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        return lines_.readBytes(buffer, size);
    }
    // Passes on the size hint of the source under the line reader.
    std::optional<std::uint64_t> sizeHint() const override { return lines_.source().sizeHint(); }

private:
    LineReader& lines_;
};

} // namespace

// An empty name means the option was not given, and this passes; any other name is refused before
// the source is read.
Status refuseFlowColumn(std::string_view flowColumn) {
    if (flowColumn.empty()) {
        return {};
    }
    return subscriptOutOfRange(1, "--flow-column names a column of a tab-separated file; a CSV "
                                  "or GeoJSON source's series is chosen with --parameter CODE");
}

Status readServiceReadings(LineReader& lines, SourceForm form, ServiceReadingSink& sink) {
    // GeoJSON is parsed from raw bytes through the adapter; every other form is read as CSV lines.
    if (form == SourceForm::GeoJson) {
        LineReaderBytes bytes(lines);
        return readGeoJson(bytes, sink);
    }
    return readCsv(lines, sink);
}

Result<ConversionResult> passOverServiceSource(LineReader& lines, SourceForm form,
                                               ReadingPass& pass, const PassOptions& options) {
    if (Status refused = refuseFlowColumn(options.flowColumn); !refused) {
        return refused.error();
    }
    // The same read step serves both paths; it captures `lines` by reference, so it can run only
    // once.
    const auto read = [&](ServiceReadingSink& sink) {
        return readServiceReadings(lines, form, sink);
    };
    const CollectorOptions collecting{options.parameter, options.station};
    if (options.streamInOrder) {
        auto streamed = streamInOrder(read, pass, collecting, options.times);
        if (!streamed) {
            return streamed.error();
        }
        // The streamed path has no warnings of the reader's own to put first, so it passes an
        // empty list.
        return finishStreamed(streamed.value(), pass, options.times, {});
    }
    ReadingCollector collector(collecting);
    if (Status done = read(collector); !done) {
        return done.error();
    }
    // The order matters: read every reading, then prepare them with the times option, then name
    // the stations as blocks, and only then replay the readings into the pass. The pass must have
    // its blocks before any reading arrives.
    if (Status prepared = collector.prepare(options.times); !prepared) {
        return prepared.error();
    }
    nameStations(pass, collector.stations(), collector.parameter(), collector.unit());
    if (Status replayed = collector.replay(pass); !replayed) {
        return replayed.error();
    }
    auto result = pass.finish(collector.endLine());
    // Warnings are merged only on success; a failed finish returns its error unchanged.
    if (result) {
        // The reader's own first, then what the pass found of the record.
        putRecordWarnings(result.value(), collector.warnings(), collector.severalOffsets(),
                          options.times);
    }
    return result;
}

} // namespace zur
