// SPDX-License-Identifier: Apache-2.0
// CSV and GeoJSON records streamed while their readings come in order, against the same records
// with every reading kept: each case run both ways (and streamed only, to see that it streams or
// gives up as it should), everything a run tells compared, outputs and picture included.

#include "conversion/conversion_run.h"
#include "gzip_bytes.h"
#include "test_support.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zur {
namespace {

using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// Column names of a CSV download; csv() starts every source text with them, and HeaderOnly uses
// them alone. Rows built below carry eight fields in this order, so revised() can rely on value at
// index 4 and last_modified at index 7.
constexpr const char* kHeader =
    "monitoring_location_id,parameter_code,statistic_id,time,value,unit_of_measure,qualifier,"
    "last_modified\n";

// A CSV download of the given rows, each "location,parameter,statistic,time,value,unit,
// qualifier,last_modified".
std::string csv(const std::vector<std::string>& rows) {
    // An empty row list gives the header line alone; each row gets its own newline, so the text
    // always ends with one.
    std::string text = kHeader;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// `count` readings of discharge a quarter of an hour apart from 2026-03-01 00:00 UTC on (the
// first `from` quarters on), each "location,00060,00011,time,value,ft^3/s,,"; `station(i)`
// names the location of the i-th.
std::vector<std::string> quarterHours(int count, const std::function<std::string(int)>& station,
                                      int from = 0) {
    std::vector<std::string> rows;
    for (int i = from; i < from + count; ++i) {
        // Reading i falls i quarter hours after the start; for example, i = 3000 gives 45000
        // minutes, day 31, hour 750 % 24 = 6 and minute 0.
        const int minutes = i * 15;
        int day = minutes / 1440;
        int month = 3;
        // Walks the lengths of March through July, moving day into the next month while it is too
        // large. Day 31 is past March's 31 days, so it becomes day 0 of April, and reading 3000 is
        // written 2026-04-01 06:00:00+00:00. The largest index the cases use, 4999, lands on April
        // 22.
        for (const int length : {31, 30, 31, 30, 31}) {
            if (day < length) {
                break;
            }
            day -= length;
            ++month;
        }
        char time[40];
        std::snprintf(time, sizeof time, "2026-%02d-%02d %02d:%02d:00+00:00", month, day + 1,
                      minutes / 60 % 24, minutes % 60);
        // The flow is 10 + i % 37 plus a half, so values run from 10.5 to 46.5 and repeat every 37
        // readings; reading 3000 gets 13.5. The row ends with empty qualifier and last_modified
        // fields, which the duplicates in cases() fill by appending text.
        rows.push_back(station(i) + ",00060,00011," + time + "," + std::to_string(10 + i % 37) +
                       ".5,ft^3/s,,");
    }
    return rows;
}
// `row` with another value and last_modified.
std::string revised(const std::string& row, const std::string& value, const std::string& modified) {
    // Splits on every comma, starting from one empty field, so a row with seven commas yields
    // eight fields. No quoting is handled, and none of the rows built here uses it. The row must
    // hold at least eight fields for the two writes below.
    std::vector<std::string> fields(1);
    for (const char c : row) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Only value and last_modified change, so the copy keeps the row's station and time and is a
    // duplicate of it.
    fields[4] = value;
    fields[7] = modified;
    std::string text = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) {
        text += "," + fields[i];
    }
    return text;
}

std::string oneStation(int) {
    return "USGS-01646500";
}

// Takes the left list by value and appends the right, so cases can chain row lists left to right:
// for example, five readings, then five at another location, then five more.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Wraps each properties text as one Feature with a null geometry, with features separated by a
// comma and a newline. An empty list still gives a collection with no features. GeoJsonCutShort
// keeps only the first 150 characters of the result.
std::string geojson(const std::vector<std::string>& properties) {
    std::string text = "{\"type\": \"FeatureCollection\", \"features\": [\n";
    for (std::size_t i = 0; i < properties.size(); ++i) {
        text += std::string(i > 0 ? ",\n" : "") + "{\"type\": \"Feature\", \"properties\": {" +
                properties[i] + "}, \"geometry\": null}";
    }
    return text + "\n]}\n";
}

// What the StreamOnly run must do for a case. Yes means telling exactly what KeepAll tells.
// GivesUp means failing with cause 4 in its error line. Either accepts both outcomes but still
// compares when the run did not give up.
enum class Streams { Yes, GivesUp, Either };

// A file written into the scratch folder under name before the runs. The cases' names all start
// with source, which the leftovers check in the test allows.
struct Source {
    std::string name;
    std::string text;
};

// cases() fills these fields by position, so their order is part of the case list: a case that
// sets station must also spell out streams, times and parameter before it. The defaults ask for
// streaming, times as given, no parameter or station, and skipMissing off.
struct Case {
    const char* name;
    std::vector<Source> sources;
    Streams streams = Streams::Yes;
    ShownTimes times = ShownTimes::AsGiven;
    std::string parameter{};
    std::string station{};
    bool skipMissing = false;
};

// Lets GoogleTest print a parameter as its name alone, instead of its sources, which can hold
// thousands of rows.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Everything a run tells, as text, so that a difference shows as lines.
std::string told(const Result<ConversionResult>& run, const std::string& output) {
    std::ostringstream out;
    // A failed run is told as its error number, its cause cast to int, and its description; the
    // test looks for cause 4 in this line to see a give-up.
    if (!run) {
        out << "error " << run.error().number << " (cause " << static_cast<int>(run.error().cause)
            << "): " << run.error().description << "\n";
    } else {
        const ConversionResult& r = run.value();
        // Counts, the chosen column and the first out-of-order line are all told, so streaming
        // must reach the same tallies as keeping every reading, not only the same files.
        out << "records " << r.recordCount << ", without flow " << r.withoutFlow << ", stations "
            << r.stations << ", last " << r.lastStation << ", column '" << r.flowColumn
            << "', out of order " << r.outOfOrder << " from " << r.firstOutOfOrderLine << "\n";
        for (const std::string& figure : r.figures.texts) {
            out << "figure " << figure << "\n";
        }
        for (const std::string& warning : runWarnings(r)) {
            out << warning << "\n";
        }
        // The picture is told point by point, and each segment of a line starts with " |", so
        // segment breaks are compared as well as points.
        if (r.hydrograph) {
            const HydrographLines& lines = *r.hydrograph;
            out << "picture '" << lines.title << "', '" << lines.flowTitle << "', "
                << lines.firstSeconds << " to " << lines.lastSeconds << ", grey "
                << lines.greyStations << "\n";
            for (const PlotLine& line : lines.lines) {
                out << "line " << line.station << " '" << line.name << "':";
                for (const auto& segment : line.segments) {
                    out << " |";
                    for (const PlotPoint& point : segment) {
                        out << " " << point.seconds << "=" << point.flow;
                    }
                }
                out << "\n";
            }
        }
    }
    // Both output files are told even after a failure: read when present, (none) otherwise. A way
    // that leaves a file behind differs from one that does not. Only the part after the last slash
    // heads each file; with no slash, npos + 1 is 0 and the whole path stays.
    for (const std::string& path : {output, output + "Date.txt"}) {
        out << path.substr(path.rfind('/') + 1) << ":\n"
            << (std::filesystem::exists(path) ? readFile(path) : std::string("(none)\n"));
    }
    return out.str();
}

class InOrderStreamTest : public ::testing::TestWithParam<Case> {};

TEST_P(InOrderStreamTest, TellsWhatKeepingEveryReadingTells) {
    const Case& c = GetParam();
    ScratchFolder folder;
    std::vector<std::string> paths;
    // Sources are written once and shared by all three runs; the listed order becomes the order of
    // sourcePaths.
    for (const Source& source : c.sources) {
        paths.push_back(folder.path(source.name));
        writeFile(paths.back(), source.text);
    }
    // The runs differ only in serviceReadings and the output name, so any difference in the told
    // text comes from the way of reading.
    const auto run = [&](ServiceReadings way, const std::string& output) {
        ConversionRequest request{.sourcePaths = paths,
                                  .outputPath = folder.path(output),
                                  .writeVask = true,
                                  .writeDate = true,
                                  .skipMissing = c.skipMissing,
                                  .wantHydrograph = true,
                                  .times = c.times,
                                  .parameter = c.parameter,
                                  .station = c.station};
        request.serviceReadings = way;
        return told(runConversion(request, systemFileSystem()), folder.path(output));
    };
    // Told alike but for the outputs' names.
    const auto named = [](std::string text, const std::string& from, const std::string& to) {
        // Replaces every occurrence, including ones inside error descriptions and names such as
        // streamed.txtDate.txt. The search restarts from the front each time, which ends because
        // the replacement never contains the text it replaces.
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::string kept = run(ServiceReadings::KeepAll, "kept.txt");
    const std::string streamed =
        named(run(ServiceReadings::StreamWhileInOrder, "streamed.txt"), "streamed", "kept");
    // Checked for every case, GivesUp ones included: streaming while in order must end up telling
    // what keeping everything tells, whatever the readings are.
    EXPECT_EQ(streamed, kept);
    const std::string only = named(run(ServiceReadings::StreamOnly, "only.txt"), "only", "kept");
    // A give-up is recognized only by cause 4 in a failed run's line; any other error counts as
    // not giving up and is compared with kept.
    const bool gaveUp = only.find("(cause 4)") != std::string::npos;
    // Either compares only when StreamOnly did not give up. GivesUp requires the give-up and
    // prints what was told otherwise.
    if (c.streams == Streams::Yes || (c.streams == Streams::Either && !gaveUp)) {
        EXPECT_EQ(only, kept);
    } else if (c.streams == Streams::GivesUp) {
        EXPECT_TRUE(gaveUp) << only;
    }
    // Nothing of the tries is left behind.
    for (const std::string& name : folder.names()) {
        // Only the sources and the three runs' outputs may remain; any other file left in the
        // folder fails here with its name.
        EXPECT_TRUE(name.starts_with("kept") || name.starts_with("streamed") ||
                    name.starts_with("only") || name.starts_with("source"))
            << name;
    }
}

// Start of a discharge row at USGS-01646500 with statistic 00011; cases append time, value, unit,
// qualifier and last_modified.
const std::string kA = "USGS-01646500,00060,00011,";
const std::string kB = "USGS-01594440,00060,00011,";

std::vector<Case> cases() {
    // The first 1500 readings are at one location and the rest at another, so long sources change
    // station once, partway through.
    const auto two = [](int i) { return i < 1500 ? std::string("USGS-01646500") : "USGS-015"; };
    // Swaps readings 2100 (2026-03-22 21:00) and 2101 (21:15), so the order breaks only once, well
    // into the record.
    std::vector<std::string> shuffledLate = quarterHours(3000, oneStation);
    std::swap(shuffledLate[2100], shuffledLate[2101]);
    // Every 300th reading twice over, the second revised later; now and then a run of three.
    std::vector<std::string> duplicated;
    // Each row gets last_modified 2026-03-10 11:00:00+00:00. The size checks run after each push,
    // so a revised copy follows its reading directly: when the 300th row is pushed, a copy with
    // value 9 and a later last_modified comes next, and the count moves on to 301.
    for (const std::string& row : quarterHours(4000, two)) {
        duplicated.push_back(row + "2026-03-10 11:00:00+00:00");
        if (duplicated.size() % 300 == 0) {
            duplicated.push_back(revised(row, "9", "2026-03-11 01:00:00Z"));
        }
        // When the size lands on a multiple of 1023, the reading just handled gets another copy
        // with value 7 and an empty last_modified. The 1023rd push is a plain reading, so a copy
        // of this kind follows it.
        if (duplicated.size() % 1023 == 0) {
            duplicated.push_back(revised(row, "7", ""));
        }
    }
    // Tab-separated rows ending in CRLF: a header line, a column-format line, then readings at
    // 18:30 and 18:45 EST on 2026-02-27. The later one is 23:45 UTC, before the first CSV reading
    // it is joined with, at 2026-03-01 00:00 UTC.
    const std::string tab = "agency_cd\tsite_no\tdatetime\ttz_cd\t69928_00060\t69928_00060_cd\r\n"
                            "5s\t15s\t20d\t6s\t14n\t10s\r\n"
                            "USGS\t01646500\t2026-02-27 18:30\tEST\t8.5\tA\r\n"
                            "USGS\t01646500\t2026-02-27 18:45\tEST\t8.7\tA\r\n";
    // Cases are written positionally in Case's field order, and unlisted fields take its defaults.
    // ReadingWithoutFlow and ReadingWithoutFlowLeftOut share one source and differ only in
    // skipMissing: the first expects StreamOnly to give up, the second to stream.
    // TwoSourcesMeetingAtADuplicate starts its second file at reading 1499, repeating one reading,
    // and must stream. TwoSourcesOverlapping starts at 1400, repeating 100 readings, and must give
    // up.
    return {
        {"InOrder", {{"source.csv", csv(quarterHours(20, oneStation))}}},
        {"InOrderOverManyBatches", {{"source.csv", csv(quarterHours(5000, two))}}},
        {"OutOfOrderLate", {{"source.csv", csv(shuffledLate)}}, Streams::GivesUp},
        {"StationReturns",
         {{"source.csv", csv(quarterHours(5, oneStation) +
                             quarterHours(
                                 5, [](int) { return std::string("USGS-02"); }, 5) +
                             quarterHours(5, oneStation, 10))}},
         Streams::GivesUp},
        {"StationMetFirstInAnotherSeries",
         {{"source.csv", csv({"USGS-02,00060,00011,2026-03-09 00:00Z,1,ft^3/s,,",
                              "USGS-01,00065,00011,2026-03-09 00:00Z,1,ft,,",
                              "USGS-03,00060,00011,2026-03-09 00:00Z,1,ft^3/s,,",
                              "USGS-01,00060,00011,2026-03-09 00:00Z,1,ft^3/s,,"})}},
         Streams::GivesUp},
        {"DuplicatesAdjacentLatestRevisionKept", {{"source.csv", csv(duplicated)}}},
        {"DuplicatesWithLastModified",
         {{"source.csv", csv({kA + "2026-03-09 00:00Z,1,ft^3/s,,2026-03-10 00:00:01.5Z",
                              kA + "2026-03-09 00:00Z,2,ft^3/s,,2026-03-10 00:00:01.25Z",
                              kA + "2026-03-09 00:15Z,3,ft^3/s,,2026-03-10 00:00Z",
                              kA + "2026-03-09 00:15Z,4,ft^3/s,,2026-03-11 00:00Z",
                              kA + "2026-03-09 00:15Z,5,ft^3/s,,2026-03-10 12:00Z",
                              kA + "2026-03-09 00:30Z,6,ft^3/s,,2026-03-10 00:00Z",
                              kA + "2026-03-09 00:30Z,7,ft^3/s,,2026-03-10 00:00Z"})}}},
        {"DuplicatesWithoutLastModified",
         {{"source.csv",
           csv({kA + "2026-03-09 00:00Z,1,ft^3/s,,2026-03-12 00:00Z",
                kA + "2026-03-09 00:00Z,2,ft^3/s,,", kA + "2026-03-09 00:15Z,3,ft^3/s,,",
                kA + "2026-03-09 00:15Z,4,ft^3/s,,2026-03-11 00:00Z",
                kA + "2026-03-09 00:15Z,5,ft^3/s,,"})}}},
        {"LongFlowsAndTheirDuplicates",
         {{"source.csv",
           csv({kA + "2026-03-09 00:00Z,0000000000000000000001.25,ft^3/s,,2026-03-10 00:00Z",
                kA + "2026-03-09 00:00Z,0000000000000000000002.25,ft^3/s,,2026-03-09 00:00Z",
                kA + "2026-03-09 00:00Z,3,ft^3/s,,2026-03-09 12:00Z",
                kA + "2026-03-09 00:00Z,0000000000000000000004.25,ft^3/s,,2026-03-08 00:00Z",
                kA + "2026-03-09 00:15Z,0000000000000000000005.25,ft^3/s,,",
                kA + "2026-03-09 00:15Z,6,ft^3/s,,",
                kA + "2026-03-09 00:30Z,7,ft^3/s,,2026-03-10 00:00Z",
                kA + "2026-03-09 00:30Z,0000000000000000000008.25,ft^3/s,,2026-03-11 00:00Z",
                kA + "2026-03-09 00:30Z,0000000000000000000009.25,ft^3/s,,2026-03-09 00:00Z",
                kA + "2026-03-09 00:45Z,00000000000000000000010.25,ft^3/s,,"})}}},
        {"DroppedDuplicateIsNeverRead",
         {{"source.csv", csv({kA + "2026-03-09 00:00Z,Ice,ft^3/s,,2026-03-10 00:00Z",
                              kA + "2026-03-09 00:00Z,2,ft^3/s,,2026-03-11 00:00Z"})}}},
        {"OtherSeriesFirstThenDischarge",
         {{"source.csv", csv({"USGS-01,00065,00011,2026-03-09 00:00Z,3.1,ft,,",
                              "USGS-01,00060,00011,2026-03-09 00:00Z,12,ft^3/s,,"})}},
         Streams::GivesUp},
        {"OtherSeriesAmongDischarge",
         {{"source.csv", csv({kA + "2026-03-09 00:00Z,12,ft^3/s,,",
                              "USGS-01646500,00065,00011,2026-03-09 00:00Z,3.1,ft,,",
                              "USGS-01646500,00060,00003,2026-03-09,11,ft^3/s,,",
                              "USGS-01646500,00010,,2026-03-09 00:00Z,4,degC,,",
                              kA + "2026-03-09 00:15Z,13,ft^3/s,,",
                              "USGS-01646500,00065,00011,2026-03-09 00:15Z,3.2,ft,,"})}}},
        {"AnotherStatisticBeforeTheInstantaneous",
         {{"source.csv", csv({"USGS-01,00060,,2026-03-09 00:00Z,12,ft^3/s,,",
                              "USGS-01,00060,00003,2026-03-09 00:15Z,12,ft^3/s,,",
                              "USGS-01,00060,00011,2026-03-09 00:30Z,12,ft^3/s,,"})}},
         Streams::GivesUp},
        {"NoStatisticJoinsTheInstantaneous",
         {{"source.csv", csv({"USGS-01,00060,,2026-03-09 00:00Z,12,ft^3/s,,",
                              "USGS-01,,,2026-03-09 00:15Z,13,ft^3/s,,",
                              "USGS-01,00060,00011,2026-03-09 00:30Z,14,m^3/s,,"})}}},
        {"ParameterAskedFor",
         {{"source.csv", csv({kA + "2026-03-09 00:00Z,12,ft^3/s,,",
                              "USGS-01646500,00065,00011,2026-03-09 00:00Z,3.1,ft,,",
                              "USGS-01646500,00065,00011,2026-03-09 00:15Z,3.2,ft,,"})}},
         Streams::Yes,
         ShownTimes::AsGiven,
         "00065"},
        {"ParameterNoReadingHas",
         {{"source.csv", csv(quarterHours(3, oneStation))}},
         Streams::GivesUp,
         ShownTimes::AsGiven,
         "00010"},
        {"ReadingFault",
         {{"source.csv", csv(quarterHours(3000, oneStation) +
                             std::vector<std::string>{kA + "2026-02-30 00:00Z,1,,,"})}}},
        {"ReadingFaultAfterAFlowFault",
         {{"source.csv",
           csv(quarterHours(1500, oneStation) +
               std::vector<std::string>{kA + "2026-04-01 00:00Z,abc,,,"} +
               quarterHours(1500, oneStation, 3000) + std::vector<std::string>{"a,b"})}},
         Streams::Either},
        {"FlowFault",
         {{"source.csv", csv(quarterHours(3000, oneStation) +
                             std::vector<std::string>{kA + "2026-04-01 00:00Z,1.2.3,,,"})}},
         Streams::GivesUp},
        {"ReadingWithoutFlow",
         {{"source.csv", csv(quarterHours(30, oneStation) +
                             std::vector<std::string>{kA + "2026-04-01 00:00Z,,ft^3/s,ICE,"} +
                             quarterHours(30, oneStation, 3000))}},
         Streams::GivesUp},
        {"ReadingWithoutFlowLeftOut",
         {{"source.csv", csv(quarterHours(30, oneStation) +
                             std::vector<std::string>{kA + "2026-04-01 00:00Z,,ft^3/s,ICE,"} +
                             quarterHours(30, oneStation, 3000))}},
         Streams::Yes,
         ShownTimes::AsGiven,
         "",
         "",
         true},
        {"NoReadingHasAFlow",
         {{"source.csv", csv({kA + "2026-04-01 00:00Z,,ft^3/s,,"})}},
         Streams::GivesUp,
         ShownTimes::AsGiven,
         "",
         "",
         true},
        {"OffsetAndNoOffsetMixed",
         {{"source.csv", csv(quarterHours(20, oneStation) +
                             std::vector<std::string>{kA + "2026-04-01 00:00,1,,,"})}},
         Streams::GivesUp},
        {"SeveralOffsets",
         {{"source.csv",
           csv({kA + "2026-03-08 01:00-05:00,1,,,", kA + "2026-03-08 03:00-04:00,2,,,",
                kA + "2026-03-08 03:15-04:00,3,,,"})}}},
        {"TimesInUtc",
         {{"source.csv", csv(quarterHours(20, oneStation))}},
         Streams::Yes,
         ShownTimes::Utc},
        {"TimesAtAZone",
         {{"source.csv", csv(quarterHours(200, oneStation))}},
         Streams::Yes,
         ShownTimes::fixed(-5 * 3600, "EST")},
        {"TimesInUtcWithoutOffsets",
         {{"source.csv", csv({kA + "2026-04-01 00:00,1,,,"})}},
         Streams::GivesUp,
         ShownTimes::Utc},
        {"TimesStandardOnOffsets",
         {{"source.csv", csv({kA + "2026-04-01 00:00Z,1,,,"})}},
         Streams::GivesUp,
         ShownTimes::Standard},
        {"DailyDatesWithoutStatistic",
         {{"source.csv", readFile(testing::dataPath("service-daily-few-properties.csv"))}}},
        {"StationNamedByTheOption",
         {{"source.csv", readFile(testing::dataPath("service-daily-few-properties.csv"))}},
         Streams::Yes,
         ShownTimes::AsGiven,
         "",
         "USGS-13037500"},
        {"AgencyToldLater",
         {{"source.csv", csv({"01646500,00060,00011,2026-03-09 00:00Z,1,ft^3/s,,",
                              "USGS-01646500,00060,00011,2026-03-09 00:15Z,2,ft^3/s,,"})}}},
        {"HeaderOnly", {{"source.csv", kHeader}}, Streams::GivesUp},
        {"GeoJsonInOrder",
         {{"source.geojson", readFile(testing::dataPath("service-continuous-page.geojson"))}}},
        {"GeoJsonNotInOrder",
         {{"source.geojson",
           readFile(testing::dataPath("service-daily-page-not-in-time-order.geojson"))}},
         Streams::GivesUp},
        {"GeoJsonCutShort",
         {{"source.geojson",
           geojson({"\"monitoring_location_id\": \"USGS-01\", \"time\": \"2026-03-09 00:00Z\", "
                    "\"value\": \"1\""})
               .substr(0, 150)}}},
        {"Gzip", {{"source.csv.gz", testing::gzipMembers({csv(quarterHours(3000, two))})}}},
        {"TwoSourcesJoined",
         {{"source-1.csv", csv(quarterHours(1500, oneStation))},
          {"source-2.csv", csv(quarterHours(1500, oneStation, 1500))}}},
        {"TwoSourcesMeetingAtADuplicate",
         {{"source-1.csv", csv(quarterHours(1500, oneStation))},
          {"source-2.csv", csv(quarterHours(1500, oneStation, 1499))}}},
        {"TwoSourcesOverlapping",
         {{"source-1.csv", csv(quarterHours(1500, oneStation))},
          {"source-2.csv", csv(quarterHours(1500, oneStation, 1400))}},
         Streams::GivesUp},
        {"JoinedSourceWithAFault",
         {{"source-1.csv", csv(quarterHours(1500, oneStation))},
          {"source-2.csv", csv(quarterHours(15, oneStation, 1500)) + "x\n"}}},
        {"JoinedSourceWithoutReadings",
         {{"source-1.csv", csv(quarterHours(15, oneStation))}, {"source-2.csv", kHeader}}},
        {"TabYearJoinedWithCsv",
         {{"source-1.rdb", tab}, {"source-2.csv", csv(quarterHours(15, oneStation))}}},
    };
}

// Each test is named by its case's name, so the names must stay unique and valid as GoogleTest
// names.
INSTANTIATE_TEST_SUITE_P(Cases, InOrderStreamTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zur
