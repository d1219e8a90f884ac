// SPDX-License-Identifier: Apache-2.0
#include "conversion/service_source.h"

#include "conversion/csv_reader.h"
#include "conversion/geojson_reader.h"
#include "conversion/in_order_stream.h"
#include "conversion/parameter_names.h"
#include "conversion/reading_collector.h"

#include <string>

namespace zur {

namespace {

// The text from where the lines stopped, as bytes: GeoJSON is no text of lines.
class LineReaderBytes final : public ByteSource {
public:
    explicit LineReaderBytes(LineReader& lines) : lines_(lines) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        return lines_.readBytes(buffer, size);
    }

private:
    LineReader& lines_;
};

} // namespace

Result<ConversionResult> passOverServiceSource(LineReader& lines, SourceForm form,
                                               ReadingPass& pass, const PassOptions& options) {
    if (!options.flowColumn.empty()) {
        return subscriptOutOfRange(1, "--flow-column names a column of a tab-separated file; a "
                                      "CSV or GeoJSON source's series is chosen with "
                                      "--parameter CODE");
    }
    const auto read = [&](ServiceReadingSink& sink) {
        if (form == SourceForm::GeoJson) {
            LineReaderBytes bytes(lines);
            return readGeoJson(bytes, sink);
        }
        return readCsv(lines, sink);
    };
    const CollectorOptions collecting{options.parameter, options.station};
    if (options.streamInOrder) {
        auto streamed = streamInOrder(read, pass, collecting, options.times);
        if (!streamed) {
            return streamed.error();
        }
        return finishStreamed(streamed.value(), pass, options.times, {});
    }
    ReadingCollector collector(collecting);
    if (Status done = read(collector); !done) {
        return done.error();
    }
    if (Status prepared = collector.prepare(options.times); !prepared) {
        return prepared.error();
    }
    // Each station named for the picture as its agency and number, the flow axis by the
    // parameter's name and unit.
    const std::string flowTitle = flowAxisTitle(collector.parameter(), collector.unit());
    for (const std::string& station : collector.stations()) {
        const std::string_view agency = collector.agencyOf(station);
        const std::string siteName =
            agency.empty() ? std::string() : std::string(agency) + " " + station;
        pass.beginBlock(BlockFacts{{}, collector.parameter(), siteName, station, flowTitle});
    }
    if (Status replayed = collector.replay(pass); !replayed) {
        return replayed.error();
    }
    auto result = pass.finish(collector.endLine());
    if (result) {
        // The reader's own first, then what the pass found of the record.
        std::vector<std::string> said = collector.warnings();
        if (options.times == ShownTimes::AsGiven && collector.severalOffsets()) {
            said.push_back("Warning: the record's times are written at more than one UTC offset; "
                           "--times ZONE shows them at one");
        }
        std::vector<std::string>& warnings = result.value().warnings;
        warnings.insert(warnings.begin(), said.begin(), said.end());
    }
    return result;
}

} // namespace zur
