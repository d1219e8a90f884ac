// SPDX-License-Identifier: Apache-2.0
// The CSV and GeoJSON forms of the archive's newer services: which form a source is, the
// readers, their times, and the record the collector makes of their readings.
#include "conversion/csv_blocks.h"
#include "conversion/csv_reader.h"
#include "conversion/geojson_reader.h"
#include "conversion/reading_collector.h"
#include "conversion/reading_pass.h"
#include "conversion/record_outputs.h"
#include "conversion/service_time.h"
#include "conversion/source_form.h"
#include "output_call_log.h"
#include "runtime/byte_source.h"
#include "runtime/line_reader.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace zur {
namespace {

using testing::dataPath;
using testing::readFile;

// This holds what one conversion yields, in a form a test can compare directly.
struct Converted {
    std::vector<std::string> rows; // "station date clock flow @line"
    std::vector<std::string> warnings;
    std::string parameter;
    // This counts only readings whose missing flow was skipped, never those that failed the run.
    std::int64_t withoutFlow = 0;
};

// These are all the knobs `convert` takes. Each helper below returns the defaults with one knob
// set, so a case states only what differs.
struct Settings {
    Settings() = default;
    CollectorOptions options;
    ShownTimes times = ShownTimes::AsGiven;
    bool skipMissing = false;
    std::size_t piece = 0; // GeoJSON: at most this many bytes a read (0: as many as asked)
};

Settings withParameter(const char* code) {
    Settings settings;
    settings.options.parameter = code;
    return settings;
}
Settings withStation(const char* id) {
    Settings settings;
    settings.options.station = id;
    return settings;
}
Settings shown(ShownTimes times) {
    Settings settings;
    settings.times = times;
    return settings;
}
Settings skippingMissing() {
    Settings settings;
    settings.skipMissing = true;
    return settings;
}

// Each reading as "station date clock flow @line".
struct RowSink {
    // When false, a reading without a flow ends the replay with its reason, as a run does by
    // default.
    bool skipMissing = false;
    Converted* converted = nullptr;

    void beginBlock(const BlockFacts&) {}
    // The row is built as station, then date joined by dashes, then the clock only when the record
    // has an hour. Daily readings therefore show no clock, as in "01646500 2018-02-12 277 @2".
    Status take(const FlowRecord& record, std::int64_t line) {
        std::string row(record.station);
        row.append(" ").append(record.year).append("-").append(record.month).append("-");
        row.append(record.day);
        if (!record.hour.empty()) {
            row.append(" ").append(record.hour).append(":").append(record.minute);
        }
        row.append(" ").append(record.flowText).append(" @").append(std::to_string(line));
        converted->rows.push_back(row);
        return {};
    }
    // The reason for the missing flow is passed back as the replay's error unless skipping is on.
    // When skipping, the reading is only counted.
    Status takeWithoutFlow(const FlowRecord&, std::int64_t, RunError why) {
        if (!skipMissing) {
            return why;
        }
        ++converted->withoutFlow;
        return {};
    }
};

// This runs a source the way a conversion does. It peeks the first `kFormBytes` bytes to decide
// the form, reads CSV or GeoJSON into a collector, prepares the record with the times asked for,
// and replays it into a `RowSink`. The first failure of reading, preparing or replaying becomes
// the result.
Result<Converted> convert(std::string_view text, const Settings& settings = {}) {
    MemoryByteSource raw(text);
    LineReader lines(raw);
    const auto start = lines.peek(kFormBytes);
    // This uses EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. This one returns a `Result`.
    EXPECT_TRUE(start);
    const auto form = sourceFormOf(start.value());
    // Only CSV and GeoJSON texts belong here. A text judged Tab is a mistake in the test itself,
    // reported with that text.
    EXPECT_TRUE(form && form.value() != SourceForm::Tab) << text;
    ReadingCollector collector(settings.options);
    Status read;
    if (form.value() == SourceForm::Csv) {
        read = readCsv(lines, collector);
    } else {
        // This is a `ByteSource` that reads through the `LineReader` that did the peek, not
        // through the raw source. `piece` limits every read so that a test can split the text at
        // any byte.
        struct Bytes final : ByteSource {
            Bytes(LineReader& lines, std::size_t piece) : lines(lines), piece(piece) {}
            Result<std::size_t> read(char* buffer, std::size_t size) override {
                // With `piece` 0 the whole `size` is asked for. With `piece` 3 and a 4096-byte
                // buffer, 3 bytes are asked for.
                return lines.readBytes(buffer, piece == 0 ? size : std::min(size, piece));
            }
            LineReader& lines;
            std::size_t piece;
        } bytes(lines, settings.piece);
        read = readGeoJson(bytes, collector);
    }
    if (!read) {
        return read.error();
    }
    // Preparing can fail on its own, for example UTC display asked of readings without offsets, as
    // `ShowsTimesAsAsked` checks.
    if (Status prepared = collector.prepare(settings.times); !prepared) {
        return prepared.error();
    }
    Converted converted;
    RowSink sink{settings.skipMissing, &converted};
    if (Status replayed = collector.replay(sink); !replayed) {
        return replayed.error();
    }
    converted.warnings = collector.warnings();
    converted.parameter = collector.parameter();
    return converted;
}

// This returns the error message, or "converted" on success, so a test compares one string either
// way.
std::string errorOf(std::string_view text, const Settings& settings = {}) {
    const auto converted = convert(text, settings);
    return converted ? "converted" : converted.error().message();
}

using Rows = std::vector<std::string>;

// --- which form ------------------------------------------------------------------------------

struct FormCase {
    const char* what;
    std::string start;
    SourceForm form;
};

// By these cases, '{' as the first byte after blanks, line ends and a byte-order mark means
// GeoJSON. A first line holding a field that is exactly "time" (quoted or not, ended or not) means
// CSV. Everything else is Tab: "times", a tab-separated header, a leading comment, an array, or no
// bytes.
TEST(SourceFormTest, IsDecidedFromTheFirstBytes) {
    const std::vector<FormCase> cases = {
        {"an object", "{\"type\":\"FeatureCollection\"}", SourceForm::GeoJson},
        {"blanks and line ends before it", " \r\n\t\n{", SourceForm::GeoJson},
        {"a byte-order mark before it", "\xEF\xBB\xBF{}", SourceForm::GeoJson},
        {"a CSV header", "x,y,time,value\r\n,,2020-01-01,1\r\n", SourceForm::Csv},
        {"a CSV header after a mark", "\xEF\xBB\xBFtime,value\n", SourceForm::Csv},
        {"a quoted CSV header", "\"time\",\"value\"\n", SourceForm::Csv},
        {"a CSV header alone, unended", "time,value", SourceForm::Csv},
        {"a first line without time", "x,y,value\ntime,value\n", SourceForm::Tab},
        {"a field that only holds time", "times,value\n", SourceForm::Tab},
        {"a tab file with time in its header", "time\tvalue\n5s\t14n\n", SourceForm::Tab},
        {"a comment first", "# time,value\n", SourceForm::Tab},
        {"an array", "[{}]", SourceForm::Tab},
        {"nothing", "", SourceForm::Tab},
    };
    for (const FormCase& c : cases) {
        MemoryByteSource raw(c.start);
        LineReader lines(raw);
        const auto start = lines.peek(kFormBytes);
        ASSERT_TRUE(start);
        const auto form = sourceFormOf(start.value());
        // This is an ASSERT so that `value()` is never read from a failed result.
        ASSERT_TRUE(form) << c.what;
        EXPECT_EQ(form.value(), c.form) << c.what;
    }
}

// --- times -----------------------------------------------------------------------------------

struct TimeCase {
    const char* text;
    bool valid;
    // This may exceed a day. For "23:59:59-23:59", 23:59 of clock plus 23:59 of offset is 47:58
    // after midnight UTC.
    std::int64_t instantFromMidnight = 0; // seconds after the day's midnight in UTC
    bool hasOffset = false;
    // By the cases below, digits past the ninth are dropped. ".1234567891" gives 123456789, and
    // ".118000" gives 118000000.
    std::int32_t nanosecond = -1; // -1: not looked at
};

// A negative offset is added and a positive one subtracted. For "07:05-05:00" that gives 12:05
// UTC, which is 12*3600+300. For "07:05:00.118000+05:30" it gives 01:35, which is 1*3600+35*60.
// Seconds are read but never affect the instant, and out-of-range or misplaced fields are refused.
TEST(ServiceTimeTest, ReadsEachFormAndRefusesTheRest) {
    const std::vector<TimeCase> cases = {
        {"2026-03-09", true, 0, false},
        {"  2026-03-09 ", true, 0, false},
        {"2026-03-09 07:05", true, 7 * 3600 + 300, false},
        {"2026-03-09T07:05", true, 7 * 3600 + 300, false},
        {"2026-03-09 07:05:30", true, 7 * 3600 + 300, false}, // seconds ignored, not rounded
        {"2026-03-09 07:05:59.999", true, 7 * 3600 + 300, false},
        {"2026-03-09 07:05:00+00:00", true, 7 * 3600 + 300, true},
        {"2026-03-09T07:05:00Z", true, 7 * 3600 + 300, true},
        {"2026-03-09 07:05-05:00", true, 12 * 3600 + 300, true},
        {"2026-03-09 07:05:00.118000+05:30", true, 1 * 3600 + 35 * 60, true},
        // The form nearly every reading has, read at fixed places, and its near misses.
        {"2026-03-09 23:59:59-23:59", true, 23 * 3600 + 59 * 60 + 23 * 3600 + 59 * 60, true},
        {"2026-03-09T00:00:00-00:00", true, 0, true, 0},
        {"2026-03-09 07:05:00.118000+00:00 ", true, 7 * 3600 + 300, true, 118000000},
        {"2026-03-09 07:05:00.1234567891+00:00", true, 7 * 3600 + 300, true, 123456789},
        {"2026-03-09 07:05:60+00:00", false},
        {"2026-03-09 24:05:00+00:00", false},
        {"2026-03-09 07:65:00+00:00", false},
        {"2026-03-09 07:05:00+24:00", false},
        {"2026-03-09 07:05:00+00:60", false},
        {"2026-03-09 07:05:00*00:00", false},
        {"2026-03-09 07:05:00+00-00", false},
        {"2026-03-09 07:05:00+00:000", false},
        {"2026-03-09 07:0a:00+00:00", false},
        {"2026-03-09 07:05:0 +00:00", false},
        {"2026-03-09 07:05:00+0a:00", false},
        {"2026-03-09 07:05:00.+00:00", false},
        {"2026-03-09_07:05:00+00:00", false},
        {"2026-03-09 07-05:00+00:00", false},
        {"2026-03-09 07:05.5", false},
        {"2026-03-09 07:05:", false},
        {"2026-03-09 07:05:00.", false},
        {"2026-03-09Z", false},
        {"2026-03-09+00:00", false},
        {"2025-02-30", false},
        {"2026-03-09 24:00", false},
        {"2026-03-09 07:60", false},
        {"2026-03-09 07:05+25:00", false},
        {"2026-03-09 07:05+05", false},
        {"2026-03-09 7:05", false},
        {"2026/03/09", false},
        {"20260309", false},
        {"", false},
    };
    // 2026-03-09 is a valid date, so the optional day number is dereferenced directly and turned
    // into seconds.
    const std::int64_t midnight = *dayNumberOf(2026, 3, 9) * 86400;
    for (const TimeCase& c : cases) {
        const auto time = parseServiceTime(c.text);
        // This is an ASSERT so that a validity mismatch stops the case before `time` is read.
        ASSERT_EQ(time.has_value(), c.valid) << c.text;
        if (time) {
            EXPECT_EQ(time->instant(), midnight + c.instantFromMidnight) << c.text;
            EXPECT_EQ(time->hasOffset, c.hasOffset) << c.text;
            if (c.nanosecond >= 0) {
                EXPECT_EQ(time->nanosecond, c.nanosecond) << c.text;
            }
        }
    }
}

TEST(ServiceTimeTest, TheDaysAndMonthsKeptAsReadTellWhatEachTimeReadAloneTells) {
    // In this order through one cache: a month met again with a day it has not, months that
    // share a place in the cache (64 months apart), leap days, and no such month or year.
    const std::vector<std::string> texts = {
        "2023-02-01",        "2023-02-28 10:00", "2023-02-29",       "2023-02-00",
        "2024-02-29 00:15",  "2024-02-30",       "2020-01-15",       "2025-05-03",
        "2020-01-31 23:45",  "2025-05-32",       "2020-01-32",       "2021-01-05",
        "2021-17-01",        "2021-13-01",       "2021-00-01",       "0099-01-01",
        "0100-01-01",        "9999-12-31 23:59", "2100-02-29",       "2000-02-29",
        "2023-04-01",        "2023-04-31",       "2023-04-30+02:00", "1900-02-29",
        "2023-02-28T05:00Z", "2023-02-29 05:00",
    };
    // One cache serves the whole list, so later texts meet months cached by earlier ones. For
    // example, "2023-02-29" comes after "2023-02-01" and "2023-02-28 10:00" have cached February
    // 2023, and must still be refused as it is without the cache.
    ServiceDayCache cache;
    for (const std::string& text : texts) {
        const auto alone = parseServiceTime(text);
        const auto cached = parseServiceTime(text, &cache);
        ASSERT_EQ(cached.has_value(), alone.has_value()) << text;
        if (alone) {
            EXPECT_EQ(cached->instant(), alone->instant()) << text;
            EXPECT_EQ(cached->clock.dayNumber, alone->clock.dayNumber) << text;
        }
    }
}

TEST(ServiceTimeTest, AReadingTimeOfNoFormIsError13AtItsLine) {
    EXPECT_EQ(errorOf("time,value\n2026-03-09 07:05,1\n2026-02-30,2\n"),
              "Error 13: Type mismatch: line 3: reading time '2026-02-30' is not of the form "
              "YYYY-MM-DD[ hh:mm[:ss][±hh:mm]]");
}

// --- CSV -------------------------------------------------------------------------------------

struct SplitCase {
    const char* line;
    std::vector<std::string> fields; // empty: refused
    const char* error = "";
};

// The line number 4 passed in is the one every error must name. The cases show that an empty line
// is one empty field, that a doubled quote inside quotes becomes one quote, and that a closing
// quote must end its field.
TEST(CsvReaderTest, SplitsQuotedFields) {
    const std::vector<SplitCase> cases = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"", {""}},
        {",", {"", ""}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"\"", {""}},
        {"\"['ESTIMATED', 'REVISED']\",1", {"['ESTIMATED', 'REVISED']", "1"}},
        {"a\"b,c", {"a\"b", "c"}}, // a quote inside an unquoted field is a byte like any other
        {"x,\"open", {}, "line 4: unterminated quoted field '\"open'"},
        {"x,\"a\"\"", {}, "line 4: unterminated quoted field '\"a\"\"'"},
        {"\"ab\"c,d", {}, "line 4: quoted field '\"ab\"c' has text after its closing quote"},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string_view> fields;
        std::string scratch;
        const Status split = splitCsvLine(c.line, 4, fields, scratch);
        if (c.fields.empty()) {
            ASSERT_FALSE(split) << c.line;
            // This compares `description`, which lacks the "Error 13: " start that `message()`
            // gives elsewhere in this file.
            EXPECT_EQ(split.error().description, std::string("Type mismatch: ") + c.error);
            continue;
        }
        ASSERT_TRUE(split) << c.line;
        // The `string_view` fields are copied into strings before comparing, so they are compared
        // by content.
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.line;
    }
}

TEST(CsvReaderTest, ReadsThePublishedDailyAnswer) {
    const auto converted = convert(readFile(dataPath("service-daily-few-properties.csv")),
                                   withStation("USGS-01646500"));
    ASSERT_TRUE(converted) << converted.error().message();
    ASSERT_EQ(converted.value().rows.size(), 35u);
    EXPECT_EQ(converted.value().rows.front(), "01646500 2018-02-12 277 @2");
    EXPECT_EQ(converted.value().rows.back(), "01646500 2018-03-18 1560 @36");
    EXPECT_TRUE(converted.value().warnings.empty());
}

// This pairs a source text with its expected rows, or with the error message that must end the
// conversion instead. The CSV and GeoJSON tests both use it.
struct PageCase {
    const char* what;
    std::string text;
    Rows rows;
    std::string error = "";
};

// Line numbers count every line of the file, including headers, blanks and comments. In the
// 17th-and-33rd-bytes case, the middle page has no location column. Its reading therefore belongs
// to an unnamed station, and it is listed after both readings of station 1, because station 1 was
// met first. A quoted " 5.0 " keeps its blanks, which shows as two spaces on each side in the row.
TEST(CsvReaderTest, ReadsPagesHeadersBlankLinesAndFieldCounts) {
    const std::string header = "monitoring_location_id,time,value\r\n";
    const std::vector<PageCase> cases = {
        {"a repeated header line",
         header + "USGS-1,2020-01-01,5\r\n" + header + "USGS-1,2020-01-02,6\r\n",
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @4"}},
        {"a header of other columns between pages",
         header + "USGS-1,2020-01-01,5\n" +
             "value,x,time,monitoring_location_id\n6,q,2020-01-02,USGS-1\n",
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @4"}},
        {"blank lines before a header and at the end",
         header + "USGS-1,2020-01-01,5\n\n \n" + header + "USGS-1,2020-01-02,6\n\n\n",
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @6"}},
        {"comment lines anywhere",
         header + "# among\nUSGS-1,2020-01-01,5\n# after\n",
         {"1 2020-01-01 5 @3"}},
        {"a quoted value keeps its blanks",
         header + "USGS-1,2020-01-01,\" 5.0 \"\n",
         {"1 2020-01-01  5.0  @2"}},
        {"a blank line among the readings",
         header + "USGS-1,2020-01-01,5\n\nUSGS-1,2020-01-02,6\n",
         {},
         "Error 9: Subscript out of range: line 3: empty line among the readings"},
        {"a comment between the blank line and the header",
         header + "USGS-1,2020-01-01,5\n\n# next page\n" + header + "USGS-1,2020-01-02,6\n",
         {},
         "Error 9: Subscript out of range: line 3: empty line among the readings"},
        {"too few fields",
         header + "USGS-1,2020-01-01\n",
         {},
         "Error 9: Subscript out of range: line 2: not a data line: 2 fields where the header "
         "line has 3"},
        {"too many fields",
         header + "USGS-1,2020-01-01,5,6\n",
         {},
         "Error 9: Subscript out of range: line 2: not a data line: 4 fields where the header "
         "line has 3"},
        {"records of a header whose last columns are not used; a field count over them",
         "time,value,a,b\n2020-01-01,5,,\n2020-01-02,6,x,y\n2020-01-03,7,,,\n",
         {},
         "Error 9: Subscript out of range: line 4: not a data line: 5 fields where the header "
         "line has 4"},
        {"a long record, its field count over the sixteen bytes after the last column used",
         "value,time" + std::string(40, ',') + "\n5,2020-01-01" + std::string(40, ',') +
             "\n6,2020-01-02" + std::string(39, ',') + "\n",
         {},
         "Error 9: Subscript out of range: line 3: not a data line: 41 fields where the header "
         "line has 42"},
        {"fields beginning with t and v that make no header",
         header + "USGS-1,2020-01-01,5\nv-1,2020-01-02,6\nt-1,2020-01-03,7\n",
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @3", "1 2020-01-03 7 @4"}},
        {"a header line whose time and value begin its 17th and 33rd bytes",
         header + "USGS-1,2020-01-01,5\naaaaaaaaaaaaaaa,time,bbbbbbbbbb,value\nx,2020-01-02,y,6\n" +
             header + "USGS-1,2020-01-03,7\n",
         {"1 2020-01-01 5 @2", "1 2020-01-03 7 @6", " 2020-01-02 6 @4"}},
        {"a header line whose value ends it past sixteen bytes",
         header + "USGS-1,2020-01-01,5\nmonitoring_location_id,time,value\nUSGS-1,2020-01-02,6\n",
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @4"}},
        {"a quoted comma is no separator",
         header + "\"USGS-1,2\",2020-01-01,5\n",
         {"1,2 2020-01-01 5 @2"}},
        {"an unterminated quote",
         header + "USGS-1,2020-01-01,\"5\n",
         {},
         "Error 13: Type mismatch: line 2: unterminated quoted field '\"5'"},
        {"a header alone",
         header,
         {},
         "Error 9: Subscript out of range: line 2: no data records: the file ends before its "
         "first record"},
    };
    // Error cases compare the full message. The other cases compare only the rows.
    for (const PageCase& c : cases) {
        const auto converted = convert(c.text);
        if (!c.error.empty()) {
            EXPECT_EQ(converted ? "converted" : converted.error().message(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(converted) << c.what << ": " << converted.error().message();
        EXPECT_EQ(converted.value().rows, c.rows) << c.what;
    }
}

TEST(CsvReaderTest, ALineOverOneMebibyteIsRefused) {
    // The line's 11-byte prefix plus 1<<20 digits puts it just over one mebibyte.
    const std::string text = "time,value\n2020-01-01," + std::string(1 << 20, '1') + "\n";
    EXPECT_EQ(errorOf(text),
              "Error 9: Subscript out of range: line 2: not a data line: longer than 1 MiB");
}

// Every reading handed on, as its fields and line, and where the source ended; a sink that
// refuses the reading numbered `refuseAt` (from 1), as a record's check would.
struct ReadingLog final : ServiceReadingSink {
    // This counts from 1, and 0 means no refusal, because `seen` is never empty once a reading is
    // added.
    std::size_t refuseAt = 0;
    std::vector<std::string> seen;

    void beginSource(std::string) override {}
    // The reading is logged before it may be refused, so the refused reading itself appears in the
    // log.
    Status add(const ServiceReading& r) override {
        seen.push_back(std::string(r.time) + "|" + std::string(r.value) + "|" +
                       std::string(r.location) + "|" + std::string(r.parameter) + "|" +
                       std::string(r.statistic) + "|" + std::string(r.unit) + "|" +
                       std::string(r.lastModified) + "|" + std::string(r.qualifier) + " @" +
                       std::to_string(r.line));
        if (seen.size() == refuseAt) {
            return typeMismatch(r.line, "refused");
        }
        return {};
    }
    // This logs where the source ended, so where reading stopped is compared too.
    void sourceEnded(std::int64_t line) override { seen.push_back("end @" + std::to_string(line)); }
    std::size_t readings() const override { return seen.size(); }
};

// The source's bytes, the read after `failAt` of them failing.
struct FailingSource final : ByteSource {
    // Reads hand on at most 7 bytes each, so lines, quotes and headers are split across reads.
    FailingSource(std::string_view bytes, std::size_t failAt) : bytes(bytes), failAt(failAt) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        // Once `at` reaches `failAt`, every read fails. With `failAt` equal to the size, the
        // failure comes where the end of the bytes would otherwise be met.
        if (at >= failAt) {
            return RunError{kFileNotFound, "the disk went away"};
        }
        // For example, a 4096-byte request at offset 0 of a long text copies 7 bytes.
        const std::size_t count = std::min({size, failAt - at, bytes.size() - at, std::size_t{7}});
        std::copy_n(bytes.data() + at, count, buffer);
        at += count;
        return count;
    }
    std::string_view bytes;
    std::size_t failAt;
    std::size_t at = 0;
};

// The first bytes are peeked, as a conversion does before it knows the form. The log ends with
// "read" or the error message, so the outcome is compared along with every reading.
std::vector<std::string> readLogged(std::string_view text, const CsvBlocks& blocks,
                                    std::size_t refuseAt, std::size_t failAt) {
    FailingSource source(text, failAt);
    LineReader lines(source);
    if (!lines.peek(kFormBytes)) {
        return {"the form is not known"}; // and the source is not read
    }
    ReadingLog log;
    log.refuseAt = refuseAt;
    const Status read = readCsvInBlocks(lines, log, blocks);
    log.seen.push_back(read ? "read" : read.error().message());
    return log.seen;
}

// Pages of a CSV download, and what may follow them: what a block's parse is not sure of.
std::vector<std::string> csvPages() {
    // This makes 120 readings across stations USGS-0 to USGS-2 (`i / 40`). Every seventh has a
    // quoted qualifier list, every third ends in LF and the rest in CRLF. After readings 36, 73
    // and 110 come a blank line and the header again, and after reading 90 a header of other
    // columns.
    const std::string header = "monitoring_location_id,time,value,qualifier\r\n";
    std::string pages = "\xEF\xBB\xBF" + header;
    for (int i = 0; i < 120; ++i) {
        const std::string day = "2020-01-" + std::to_string(10 + i % 20);
        pages += "USGS-" + std::to_string(i / 40) + "," + day + "," + std::to_string(i) +
                 (i % 7 == 0 ? ",\"['ICE', 'EQP']\"" : ",") + (i % 3 == 0 ? "\n" : "\r\n");
        if (i % 37 == 36) {
            pages += "\n" + header; // the next page
        }
        if (i == 90) {
            pages += "value,time\n"; // other columns from here on
        }
    }
    // Larger than the first blocks read, which grow to the size asked for; and a first reading
    // longer than the first block.
    std::string large = header;
    // These 14000 readings are followed by a blank line and a fresh header after every 4500th.
    for (int i = 0; i < 14000; ++i) {
        large += "USGS-1,2020-02-" + std::to_string(10 + i % 19) + "," + std::to_string(i) +
                 (i % 4500 == 4499 ? ",\n\n" + header : ",\n");
    }
    // The header's fifth column name is 100 KiB long. Each reading's trailing ",," supplies the
    // fifth field, so the rows match the header's five fields.
    std::string longFirst =
        "monitoring_location_id,time,value,qualifier," + std::string(100 << 10, 'Q') + "\n";
    for (int i = 0; i < 14000; ++i) {
        longFirst +=
            "USGS-1,2020-02-" + std::to_string(10 + i % 19) + "," + std::to_string(i) + ",,\n";
    }
    // Each entry after `pages` appends a different ending to the same pages: trailing blank lines,
    // a comment and blank line before a reading, a field with doubled quotes, an extra field, an
    // unterminated quote, a 3 KiB field followed by an unended line, lone CR line ends, and a long
    // comment before an unended last line.
    return {
        large,
        longFirst,
        pages,
        pages + "\n\n",
        pages + "# a comment\n\nUSGS-9,2020-01-01,5,\n",
        pages + "\"5\"\"\",2020-01-01\n",
        pages + "5,2020-01-01,extra\n",
        pages + "5,\"2020-01-01\n",
        pages + "5," + std::string(3 << 10, '1') + "\n7,2020-01-02",
        header + "USGS-1,2020-01-01,5,\rUSGS-1,2020-01-02,6,\rUSGS-1,2020-01-03,7,\r",
        header + "USGS-1,2020-01-01,5,\n" + "time,value\n" + "2020-01-02,6\n" +
            std::string(300, '#') + "\n2020-01-03,7",
        "# a comment first\n" + header + "USGS-1,2020-01-01,5,\n",
        "\n" + header + "USGS-1,2020-01-01,5,\n",
        header,
    };
}

// For each source, refusal point and failure point, the reference log comes from 64-byte blocks
// with no threads. Every other block size and thread count must log the same readings, lines, end
// and outcome.
TEST(CsvReaderTest, BlocksParsedSideBySideTellWhatTheLinesReadInTurnTell) {
    const std::vector<std::string> sources = csvPages();
    for (const std::string& text : sources) {
        // 0 refuses nothing, 1 refuses the first reading, and 50 refuses a reading mid-way.
        for (const std::size_t refuseAt : {std::size_t{0}, std::size_t{1}, std::size_t{50}}) {
            // The source either fails where its bytes end, or halfway through them.
            for (const std::size_t failAt : {text.size(), text.size() / 2}) {
                const auto expected = readLogged(text, CsvBlocks{64, 0, true}, refuseAt, failAt);
                // A 65-byte block moves every seam one byte from the 64-byte one. 1 MiB is more
                // than any of these texts, so such a source is one block.
                for (const std::size_t bytes : {64, 65, 100, 1000, 1 << 20}) {
                    for (const std::size_t threads : {1, 3}) {
                        EXPECT_EQ(
                            readLogged(text, CsvBlocks{bytes, threads, false}, refuseAt, failAt),
                            expected)
                            << bytes << "-byte blocks, " << threads << " threads, refused at "
                            << refuseAt << ", failing at " << failAt << " of " << text.size()
                            << ":\n"
                            << text.substr(0, 200);
                    }
                }
            }
        }
    }
}

// --- GeoJSON ---------------------------------------------------------------------------------

std::string feature(const std::string& properties) {
    // `geometry` is null. Only `properties` carries the reading.
    return "{\"type\":\"Feature\",\"properties\":{" + properties + "},\"geometry\":null}";
}

std::string collection(const std::vector<std::string>& features) {
    std::string text = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (std::size_t i = 0; i < features.size(); ++i) {
        text += (i == 0 ? "\n" : ",\n") + features[i];
    }
    return text + "\n]}\n";
}

TEST(GeoJsonReaderTest, ReadsThePublishedAnswers) {
    const auto page = convert(readFile(dataPath("service-continuous-page.geojson")));
    ASSERT_TRUE(page) << page.error().message();
    ASSERT_EQ(page.value().rows.size(), 11u);
    EXPECT_EQ(page.value().rows.front(), "01593450 2026-03-09 07:05 1.31 @4");
    EXPECT_EQ(page.value().rows[1], "01593450 2026-03-09 07:10 1.40 @18");

    // Gauge height alone: converted as the first reading's parameter, with a warning.
    const auto height = convert(readFile(dataPath("service-continuous-two-features.geojson")));
    ASSERT_TRUE(height) << height.error().message();
    EXPECT_EQ(height.value().rows,
              (Rows{"06904500 2025-01-01 00:00 1.76 @3", "06904500 2025-01-01 00:15 1.76 @26"}));
    EXPECT_EQ(height.value().parameter, "00065");
    EXPECT_EQ(height.value().warnings,
              (std::vector<std::string>{
                  "Warning: no discharge (00060) readings; converting parameter 00065"}));

    // Two sites as the service ordered them: each its own series, in the order first met.
    const auto daily = convert(readFile(dataPath("service-daily-page-not-in-time-order.geojson")));
    ASSERT_TRUE(daily) << daily.error().message();
    EXPECT_EQ(daily.value().rows,
              (Rows{"02289019 2020-10-24 489 @4", "15070000 1949-11-03 940 @27"}));
}

TEST(GeoJsonReaderTest, ReadsShapesAndPassesOverOtherMembers) {
    const std::vector<PageCase> cases = {
        {"several documents one after another",
         collection({feature(R"("time":"2020-01-01","value":"1")")}) + "\n\n" +
             collection({feature(R"("time":"2020-01-02","value":"2")")}),
         {" 2020-01-01 1 @2", " 2020-01-02 2 @7"}},
        {"a number value keeps its text",
         collection({feature(R"("time":"2020-01-01","value":1.50e0)")}),
         {" 2020-01-01 1.50e0 @2"}},
        {"a qualifier array, a point, links and members of any depth",
         "{\"links\":[{\"rel\":\"next\",\"href\":\"x\"}],\"features\":[{\"id\":\"a\",\"geometry\":"
         "{\"type\":\"Point\",\"coordinates\":[-92.6,40.2]},\"properties\":{\"qualifier\":[\"ICE\","
         "\"EQP\"],\"extra\":{\"time\":\"no\"},\"time\":\"2020-01-01\",\"value\":\"3\"}}],"
         "\"numberReturned\":1,\"type\":\"FeatureCollection\",\"timeStamp\":\"2025\"}",
         {" 2020-01-01 3 @1"}},
        {"a document of one line, the last without a line end",
         "{\"type\":\"FeatureCollection\",\"features\":[" +
             feature(R"("time":"2020-01-01","value":"4")") + "]}",
         {" 2020-01-01 4 @1"}},
        {"no features",
         "{\"type\":\"FeatureCollection\",\"features\":[]}",
         {},
         "Error 9: Subscript out of range: line 2: no data records: the file ends before its "
         "first record"},
        {"the archive's error answer",
         "{\"code\": \"InvalidParameterValue\", \"description\": \"Invalid parameter: "
         "monitoring_location_id\"}",
         {},
         "Error 13: Type mismatch: line 1: the archive answered with an error, not with "
         "readings: 'Invalid parameter: monitoring_location_id'"},
        {"a later document that is no collection",
         collection({feature(R"("time":"2020-01-01","value":"1")")}) + "\n{\"type\":\"Feature\"}",
         {},
         "Error 13: Type mismatch: line 5: not a GeoJSON FeatureCollection: this document has no "
         "\"type\": \"FeatureCollection\""},
        {"an array document",
         "{\"type\":\"FeatureCollection\"}\n[1]",
         {},
         "Error 13: Type mismatch: line 2: not a GeoJSON FeatureCollection: this document has no "
         "\"type\": \"FeatureCollection\""},
        {"a missing comma, found at the next token",
         "{\"type\":\"FeatureCollection\",\n\"features\":[\n{\"properties\":{\"time\":\"2020-01-"
         "01\"\n"
         "\"value\":\"1\"}}]}",
         {},
         "Error 13: Type mismatch: line 4: invalid JSON: Missing a comma or '}' after an object "
         "member."},
        {"a file cut short",
         "{\"type\":\"FeatureCollection\",\n\"features\":[\n{\"properties\":{\"time\":\"2020-01-"
         "01\",\n",
         {},
         "Error 13: Type mismatch: line 3: invalid JSON: Missing a name for object member."},
        {"a boolean value",
         collection({feature(R"("time":"2020-01-01","value":true)")}),
         {},
         "Error 13: Type mismatch: line 2: property 'value' of a reading is a boolean; it must be "
         "a string, a number or null"},
        {"an object time",
         collection({feature(R"("time":{"a":1},"value":"1")")}),
         {},
         "Error 13: Type mismatch: line 2: property 'time' of a reading is an object; it must be "
         "a string, a number or null"},
        {"an array of numbers as qualifier",
         collection({feature(R"("time":"2020-01-01","value":"1","qualifier":[1])")}),
         {},
         "Error 13: Type mismatch: line 2: property 'qualifier' of a reading is an array; it must "
         "be a string, a number or null or an array of strings"},
        {"a feature without a time",
         collection({feature(R"("time":"2020-01-01","value":"1")"), feature(R"("value":"1")")}),
         {},
         "Error 13: Type mismatch: line 3: a reading without a time: the feature's properties "
         "have no \"time\""},
    };
    // Error cases compare the full message. The other cases compare only the rows.
    for (const PageCase& c : cases) {
        const auto converted = convert(c.text);
        if (!c.error.empty()) {
            EXPECT_EQ(converted ? "converted" : converted.error().message(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(converted) << c.what << ": " << converted.error().message();
        EXPECT_EQ(converted.value().rows, c.rows) << c.what;
    }
}

TEST(GeoJsonReaderTest, CountsLinesOfEveryEndingAcrossReads) {
    // CR LF, lone CR and lone LF, and a document long enough to take several reads.
    std::string text = "{\"type\":\"FeatureCollection\",\r\n\"features\":[\r";
    for (int i = 0; i < 3000; ++i) {
        text += i == 0 ? "\n" : ",\n";
        text.append(40, ' ');
        text += feature("\"time\":\"2020-01-01 00:00\",\"value\":\"1\"");
    }
    text += "\r\n]}";
    text += "\n{\"type\":\"FeatureCollection\",\"features\":[" + std::string(70000, ' ') + "x]}";
    EXPECT_EQ(errorOf(text), "Error 13: Type mismatch: line 3004: invalid JSON: Invalid value.");
}

// Every case is read at each of these read sizes, and the rows or error must match the expected
// ones whatever the size.
TEST(GeoJsonReaderTest, ReadsTheSameWhateverTheSourceHandsOnAtATime) {
    // Blanks, line ends and strings split anywhere between two reads, as a gzip source or a
    // pipe may hand them on: the readings, their lines and an error's line stay the same.
    const std::string start =
        "{\"type\":\"FeatureCollection\",\r\n" + std::string(20, ' ') + "\"features\":[\r\t\t\n";
    const std::vector<PageCase> cases = {
        {"CR LF, lone CR and LF among blanks longer than sixteen bytes",
         start + feature(R"("time":"2020-01-01","value":"1")") + ",\r\n\r\n" +
             std::string(17, ' ') + feature(R"("time":"2020-01-02","value":"2")") + "\n]}\r\n",
         {" 2020-01-01 1 @4", " 2020-01-02 2 @6"}},
        {"long strings and escapes",
         start +
             feature(R"("id":")" + std::string(70, 'a') +
                     R"(","unit_of_measure":"ft\/s","time":"2020-01-01","value":"1\u0032")") +
             "]}",
         {" 2020-01-01 12 @4"}},
        {"an error just after line ends",
         start + "\r\n\r\n   x]}",
         {},
         "Error 13: Type mismatch: line 6: invalid JSON: Invalid value."},
        {"cut short after a line end",
         start,
         {},
         "Error 13: Type mismatch: line 3: invalid JSON: Invalid value."},
        {"cut short after blanks",
         start + "\r\n  ",
         {},
         "Error 13: Type mismatch: line 5: invalid JSON: Invalid value."},
        {"cut short in a string",
         start + "{\"propert",
         {},
         "Error 13: Type mismatch: line 4: invalid JSON: Missing a closing quotation mark in "
         "string."},
    };
    // 0 hands on whatever is asked. 1 to 3 split nearly every token, and 15 to 17 fall on either
    // side of sixteen bytes.
    for (const std::size_t piece : {0, 1, 2, 3, 15, 16, 17}) {
        Settings settings;
        settings.piece = piece;
        for (const PageCase& c : cases) {
            const auto converted = convert(c.text, settings);
            if (!c.error.empty()) {
                EXPECT_EQ(converted ? "converted" : converted.error().message(), c.error)
                    << c.what << ", " << piece << " bytes a read";
                continue;
            }
            ASSERT_TRUE(converted) << c.what << ": " << converted.error().message();
            EXPECT_EQ(converted.value().rows, c.rows) << c.what << ", " << piece << " bytes a read";
        }
    }
}

// --- the record ------------------------------------------------------------------------------

std::string csv(const std::string& rows) {
    return "monitoring_location_id,parameter_code,statistic_id,time,value,last_modified,"
           "qualifier\n" +
           rows;
}

struct RecordCase {
    const char* what;
    std::string text;
    Settings settings;
    Rows rows;
    std::vector<std::string> warnings = {};
    std::string error = "";
};

// Error cases compare the full message. The other cases compare both the rows and the warnings.
void check(const std::vector<RecordCase>& cases) {
    for (const RecordCase& c : cases) {
        const auto converted = convert(c.text, c.settings);
        if (!c.error.empty()) {
            EXPECT_EQ(converted ? "converted" : converted.error().message(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(converted) << c.what << ": " << converted.error().message();
        EXPECT_EQ(converted.value().rows, c.rows) << c.what;
        EXPECT_EQ(converted.value().warnings, c.warnings) << c.what;
    }
}

// By these cases, discharge (00060) is taken over gauge height, and an instantaneous statistic
// over daily ones. Readings without a statistic join the chosen series, and among daily statistics
// 00003 is kept. The warning counts what was left out and lists the parameter/statistic pairs in
// the order met. A parameter no reading has is an error that lists those present.
TEST(ReadingCollectorTest, ChoosesTheParameterAndStatistic) {
    check({
        {"discharge first, gauge height left out",
         csv("A-1,00065,00011,2020-01-01 00:00Z,9,,\n"
             "A-1,00060,00011,2020-01-01 00:00Z,5,,\n"
             "A-1,00065,00011,2020-01-01 00:15Z,9,,\n"),
         {},
         {"1 2020-01-01 00:00 5 @3"},
         {"Warning: 2 readings of other parameters or statistics left out (00065/00011)"}},
        {"--parameter takes another",
         csv("A-1,00065,00011,2020-01-01 00:00Z,9,,\nA-1,00060,00011,2020-01-01 00:00Z,5,,\n"),
         withParameter("00065"),
         {"1 2020-01-01 00:00 9 @2"},
         {"Warning: 1 readings of other parameters or statistics left out (00060/00011)"}},
        {"--parameter no reading has",
         csv("A-1,00065,00011,2020-01-01 00:00Z,9,,\nA-1,00060,00011,2020-01-01 00:00Z,5,,\n"),
         withParameter("00010"),
         {},
         {},
         "Error 9: Subscript out of range: line 2: no reading is of parameter 00010; the source "
         "has 00065 00060"},
        {"instantaneous before daily, a reading without statistic joins",
         csv("A-1,00060,00003,2020-01-01,7,,\nA-1,00060,00011,2020-01-01 00:15Z,5,,\n"
             "A-1,00060,,2020-01-01 00:30Z,6,,\nA-1,00060,00001,2020-01-01,8,,\n"),
         {},
         {"1 2020-01-01 00:15 5 @3", "1 2020-01-01 00:30 6 @4"},
         {"Warning: 2 readings of other parameters or statistics left out (00060/00003 "
          "00060/00001)"}},
        {"the daily mean among other daily statistics",
         csv("A-1,00060,00001,2020-01-01,8,,\nA-1,00060,00003,2020-01-01,7,,\n"
             "A-1,00060,00002,2020-01-01,6,,\n"),
         {},
         {"1 2020-01-01 7 @3"},
         {"Warning: 2 readings of other parameters or statistics left out (00060/00001 "
          "00060/00002)"}},
        {"a parameter absent is discharge",
         "time,value\n2020-01-01,1\n",
         withStation("13037500"),
         {"13037500 2020-01-01 1 @2"}},
    });
}

// A station option fills readings that name none. Given with its agency, it shows as "13037500". A
// location without a dash is taken whole.
TEST(ReadingCollectorTest, NamesStations) {
    check({
        {"readings without a station, warned of",
         "time,value\n2020-01-01,1\n2020-01-02,2\n",
         {},
         {" 2020-01-01 1 @2", " 2020-01-02 2 @3"},
         {"Warning: 2 readings name no station; --station ID names it"}},
        {"--station, with or without its agency",
         "monitoring_location_id,time,value\n,2020-01-01,1\nUSGS-13037500,2020-01-02,2\n",
         withStation("USGS-13037500"),
         {"13037500 2020-01-01 1 @2", "13037500 2020-01-02 2 @3"}},
        {"a location without a dash is the station",
         "monitoring_location_id,time,value\n0123,2020-01-01,1\n",
         {},
         {"0123 2020-01-01 1 @2"}},
    });
}

TEST(ReadingCollectorTest, PutsReadingsInOrderAndDropsDuplicates) {
    check({
        {"shuffled days",
         csv("A-1,,,2020-10-24,3,,\nA-1,,,1949-11-03,1,,\nA-1,,,2020-10-23,2,,\n"),
         {},
         {"1 1949-11-03 1 @3", "1 2020-10-23 2 @4", "1 2020-10-24 3 @2"}},
        {"two stations interleaved, each in the order first met",
         csv("A-2,,,2020-01-02,22,,\nA-1,,,2020-01-02,12,,\nA-2,,,2020-01-01,21,,\n"
             "A-1,,,2020-01-01,11,,\n"),
         {},
         {"2 2020-01-01 21 @4", "2 2020-01-02 22 @2", "1 2020-01-01 11 @5", "1 2020-01-02 12 @3"}},
        {"instants, not clocks, give the order",
         csv("A-1,,,2020-01-01 01:00+00:00,2,,\nA-1,,,2020-01-01 00:30-01:00,3,,\n"
             "A-1,,,2020-01-01 00:30+00:00,1,,\n"),
         {},
         {"1 2020-01-01 00:30 1 @4", "1 2020-01-01 01:00 2 @2", "1 2020-01-01 00:30 3 @3"}},
        {"overlapping pages with last_modified: the latest kept, its value alone read",
         csv("A-1,,,2020-01-01,5,2024-01-01T00:00:00.5+00:00,\n"
             "A-1,,,2020-01-01,bad,2024-01-01T00:00:00.4+00:00,\n"
             "A-1,,,2020-01-02,6,2024-01-01T00:00:00Z,\n"),
         {},
         {"1 2020-01-01 5 @2", "1 2020-01-02 6 @4"},
         {"Warning: 1 duplicate readings dropped (same station and time; the latest kept)"}},
        {"equal last_modified: the one read last",
         csv("A-1,,,2020-01-01,5,2024-01-01T00:00Z,\nA-1,,,2020-01-01,6,2024-01-01T00:00Z,\n"),
         {},
         {"1 2020-01-01 6 @3"},
         {"Warning: 1 duplicate readings dropped (same station and time; the latest kept)"}},
        {"one without last_modified: the one read last",
         csv("A-1,,,2020-01-01,5,2030-01-01T00:00Z,\nA-1,,,2020-01-01,6,,\n"),
         {},
         {"1 2020-01-01 6 @3"},
         {"Warning: 1 duplicate readings dropped (same station and time; the latest kept)"}},
        {"one instant at two offsets is one reading",
         csv("A-1,,,2020-01-01 05:00+00:00,5,,\nA-1,,,2020-01-01 00:00-05:00,6,,\n"),
         {},
         {"1 2020-01-01 00:00 6 @3"},
         {"Warning: 1 duplicate readings dropped (same station and time; the latest kept)"}},
    });
}

// Shuffled readings of few stations over a few years, and of as many stations as readings over
// eight thousand years (more than one sorting word holds): each put in order as a plain stable
// sort does, duplicates dropped (the one read last kept).
TEST(ReadingCollectorTest, OrdersNarrowAndWideDownloadsAlike) {
    struct Shape {
        const char* what;
        int readings;
        int stations;
        int years;
    };
    // The narrow shape is 5000 readings of 3 stations over 2 years. The wide one is 50000 readings
    // with a station per reading (the station is the reading's index) over 9000 years.
    for (const Shape shape : {Shape{"narrow", 5000, 3, 2}, Shape{"wide", 50000, 50000, 9000}}) {
        // A fixed seed makes every run the same. `next(below)` takes the high bits of a linear
        // congruential step, modulo `below`.
        std::uint64_t seed = 12345;
        const auto next = [&](int below) {
            seed = seed * 6364136223846793005U + 1442695040888963407U;
            return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(below));
        };
        struct Reading {
            int station;
            std::string time;
            int line;
        };
        std::vector<Reading> readings;
        std::string text = csv("");
        char time[32];
        for (int i = 0; i < shape.readings; ++i) {
            // The first two span every year of the shape.
            const int year = i == 0 ? 1000 : i == 1 ? 999 + shape.years : 1000 + next(shape.years);
            // Every field is zero-padded to a fixed width, so comparing the strings, as the
            // expected sort below does, matches comparing times.
            std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d", year, 1 + next(12),
                          1 + next(28), next(24), next(4) * 15);
            // The `max` keeps `next` from being asked for 0 at the first reading. The first
            // reading never uses `earlier`, because neither `i % 5 == 4` nor `i % 7 == 6` holds
            // for 0.
            const std::size_t earlier = static_cast<std::size_t>(next(std::max(i, 1)));
            int station = shape.stations >= shape.readings ? i : next(shape.stations);
            std::string written = time;
            // Every fifth reading repeats the station and time of an earlier one. That makes a
            // duplicate whose later line must win.
            if (i % 5 == 4) { // the same reading again
                station = readings[earlier].station;
                written = readings[earlier].time;
            } else if (i % 7 == 6) { // another reading of a station met before
                station = readings[earlier].station;
            }
            readings.push_back(Reading{station, written, i + 2});
            text += "A-" + std::to_string(station) + ",,," + written + "Z," + std::to_string(i) +
                    ",,\n";
        }
        // Each station's rank is the order in which it first appears, which is how the collector
        // orders series.
        std::vector<int> firstMet(static_cast<std::size_t>(shape.stations), -1);
        int met = 0;
        for (const Reading& reading : readings) {
            int& place = firstMet[static_cast<std::size_t>(reading.station)];
            place = place < 0 ? met++ : place;
        }
        std::vector<Reading> sorted = readings;
        // A stable sort on (rank, time) keeps read order among equal keys. The last of a run of
        // equal station and time is therefore the one read last.
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Reading& a, const Reading& b) {
            return std::tie(firstMet[static_cast<std::size_t>(a.station)], a.time) <
                   std::tie(firstMet[static_cast<std::size_t>(b.station)], b.time);
        });
        Rows expected;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const Reading& r = sorted[i];
            // Every reading but the last of each run of the same station and time is dropped.
            if (i + 1 < sorted.size() && sorted[i + 1].station == r.station &&
                sorted[i + 1].time == r.time) {
                continue;
            }
            expected.push_back(std::to_string(r.station) + " " + r.time + " " +
                               std::to_string(r.line - 2) + " @" + std::to_string(r.line));
        }
        const auto converted = convert(text);
        ASSERT_TRUE(converted) << shape.what << ": " << converted.error().message();
        EXPECT_EQ(converted.value().rows, expected) << shape.what;
    }
}

TEST(ReadingCollectorTest, TellsTheFirstFaultOfTheRecordInFileOrder) {
    check({
        {"offset and none do not mix",
         csv("A-1,,,2020-01-02 00:00Z,1,,\nA-1,,,2020-01-01 00:00,2,,\n"),
         {},
         {},
         {},
         "Error 13: Type mismatch: line 3: reading time '2020-01-01 00:00' has no UTC offset, "
         "where the record's first reading's time has one"},
        {"the flow fault first in the file, not in time order",
         csv("A-1,,,2020-01-03,x1,,\nA-1,,,2020-01-01,x2,,\n"),
         {},
         {},
         {},
         "Error 13: Type mismatch: line 2: flow value 'x1' is not a number"},
        {"a flow fault before a mixing one",
         csv("A-1,,,2020-01-03,,,['ICE']\nA-1,,,2020-01-01 00:00Z,1,,\n"),
         {},
         {},
         {},
         "Error 13: Type mismatch: line 2: flow value '' is not a number (qualifier ICE)"},
        {"the qualifier list named",
         csv("A-1,,,2020-01-03,1,,\nA-1,,,2020-01-04,,,\"['ESTIMATED', 'REVISED']\"\n"),
         {},
         {},
         {},
         "Error 13: Type mismatch: line 3: flow value '' is not a number (qualifier ESTIMATED, "
         "REVISED)"},
        {"readings without a flow left out",
         csv("A-1,,,2020-01-03,,,['ICE']\nA-1,,,2020-01-01,1,,\n"),
         skippingMissing(),
         {"1 2020-01-01 1 @3"}},
        {"a time of no form is told before a flow, whatever its parameter",
         csv("A-1,,,2020-01-03,x,,\nA-1,00065,,2020-13-01,1,,\n"),
         {},
         {},
         {},
         "Error 13: Type mismatch: line 3: reading time '2020-13-01' is not of the form "
         "YYYY-MM-DD[ hh:mm[:ss][±hh:mm]]"},
    });
}

TEST(ReadingCollectorTest, ShowsTimesAsAsked) {
    // "23:30-05:00" is 04:30 UTC on the next day, which is what the UTC case expects.
    const std::string offsets =
        csv("A-1,,,2020-01-01 23:30-05:00,1,,\nA-1,,,2020-01-02 05:00+00:00,2,,\n");
    check({
        {"as written", offsets, {}, {"1 2020-01-01 23:30 1 @2", "1 2020-01-02 05:00 2 @3"}},
        {"in UTC",
         offsets,
         shown(ShownTimes::Utc),
         {"1 2020-01-02 04:30 1 @2", "1 2020-01-02 05:00 2 @3"}},
        {"standard time needs a zone named",
         offsets,
         shown(ShownTimes::Standard),
         {},
         {},
         "Error 9: Subscript out of range: line 2: showing times in standard time needs each "
         "reading's own zone, which a UTC offset does not name: name the zone instead (--times "
         "EST)"},
        {"UTC needs offsets",
         csv("A-1,,,2020-01-01,1,,\n"),
         shown(ShownTimes::Utc),
         {},
         {},
         "Error 9: Subscript out of range: line 2: showing times in UTC needs readings whose "
         "times have a UTC offset, and '2020-01-01' has none"},
    });
}

// --- readings made ready where their blocks are parsed ---------------------------------------

// A collector that readers hand every reading to one by one: it gives them nowhere to make
// readings ready.
struct OneByOne final : ServiceReadingSink {
    // This wraps a collector so that readers see only a plain `ServiceReadingSink`. The reference
    // runs use it.
    explicit OneByOne(ReadingCollector& collector) : collector(collector) {}
    ReadingCollector& collector;
    void beginSource(std::string name) override { collector.beginSource(std::move(name)); }
    Status add(const ServiceReading& reading) override { return collector.add(reading); }
    void sourceEnded(std::int64_t line) override { collector.sourceEnded(line); }
    std::size_t readings() const override { return collector.readings(); }
};

// All a collector tells of a source read into it, as text: how the reading ended, and then
// the record of the readings kept (even where reading failed): its rows with their lines, its
// warnings, stations, parameter, unit and fault.
std::string keptFrom(ByteSource& source, bool csvForm, std::size_t blockBytes, std::size_t threads,
                     bool oneByOne, const CollectorOptions& options = {}) {
    ReadingCollector collector(options);
    OneByOne single(collector);
    // The two ways differ only in which object the reader is handed: the forwarding wrapper, or
    // the collector itself.
    ServiceReadingSink& sink = oneByOne ? static_cast<ServiceReadingSink&>(single)
                                        : static_cast<ServiceReadingSink&>(collector);
    sink.beginSource("a.csv");
    Status read;
    if (csvForm) {
        LineReader lines(source);
        // Zero threads gives the reference setting, with `true` as the last member of `CsvBlocks`.
        read = readCsvInBlocks(lines, sink, CsvBlocks{blockBytes, threads, threads == 0});
    } else {
        // Reads are at most 64 bytes, or the block size if smaller, and the overlap is twice the
        // block.
        GeoJsonSplit split;
        split.blockBytes = blockBytes;
        split.readBytes = std::min<std::size_t>(blockBytes, 64);
        split.overlapBytes = 2 * blockBytes;
        split.threads = threads;
        read = readGeoJson(source, sink, split);
    }
    // The first line of the report gives the outcome, the count of readings and the end line.
    std::string told = read ? "read " : read.error().message() + " ";
    told += std::to_string(collector.readings()) + " readings, end @" +
            std::to_string(collector.endLine()) + "\n";
    // The readings kept before a fault too, as a record.
    // Each reading without a flow told as the record would, its qualifier named.
    struct Told {
        RowSink rows;
        std::vector<std::string> withoutFlow;
        void beginBlock(const BlockFacts&) {}
        Status take(const FlowRecord& record, std::int64_t line) { return rows.take(record, line); }
        // The reason is recorded and the replay carries on, so every reading without a flow is
        // compared, not just the first.
        Status takeWithoutFlow(const FlowRecord&, std::int64_t, RunError why) {
            withoutFlow.push_back(why.message());
            return {};
        }
    };
    Converted converted;
    Told replayed{RowSink{false, &converted}, {}};
    // Preparing runs even when reading failed, so the readings kept before a fault are compared
    // too.
    Status made = collector.prepare(ShownTimes::AsGiven);
    if (made) {
        made = collector.replay(replayed);
    }
    for (const std::string& row : converted.rows) {
        told += row + "\n";
    }
    for (const std::string& why : replayed.withoutFlow) {
        told += why + "\n";
    }
    for (const std::string& warning : collector.warnings()) {
        told += warning + "\n";
    }
    for (const ServiceStation& station : collector.stations()) {
        told += "station " + station.id + "/" + station.agency + "\n";
    }
    // The report also gives the parameter and unit chosen, the duplicates dropped and whether
    // several offsets were met.
    told += "parameter " + collector.parameter() + " unit " + collector.unit() + ", " +
            std::to_string(collector.duplicatesDropped()) + " dropped, " +
            (collector.severalOffsets() ? "several offsets\n" : "one offset\n");
    // The report ends with "made", or with the error from preparing or replaying.
    return told + (made ? "made" : made.error().message());
}

std::string keptFrom(std::string_view text, bool csvForm, std::size_t blockBytes,
                     std::size_t threads, bool oneByOne, const CollectorOptions& options) {
    MemoryByteSource source(text);
    return keptFrom(source, csvForm, blockBytes, threads, oneByOne, options);
}

// Readings of the sort a collector tells apart: stations in two spellings, with and without
// one, series of several parameters, statistics and units, instants out of order and twice,
// last_modified with and without an offset, long qualifiers, flows missing.
struct KeptFixture {
    std::string time;
    std::string value;
    std::string location;
    std::string parameter;
    std::string statistic;
    std::string unit;
    std::string modified;
    std::string qualifier;
};

std::vector<KeptFixture> keptFixtures(std::size_t count) {
    // "ABC-2" is listed twice, and "" names no station. "1" and "USGS-1" are the same station in
    // two spellings.
    const char* const locations[] = {"USGS-1", "1", "", "ABC-2", "USGS-3", "ABC-2"};
    const char* const parameters[] = {"00060", "", "00065", "00060"};
    const char* const statistics[] = {"00011", "", "00003", "00011"};
    const char* const units[] = {"ft^3/s", "ft", "m3/s"};
    std::vector<KeptFixture> fixtures;
    std::uint32_t state = 12345;
    // This is its own fixed-seed generator, so the fixtures are the same on every run.
    const auto next = [&](std::uint32_t range) {
        state = state * 1103515245U + 12345U;
        return (state >> 16) % range;
    };
    for (std::size_t i = 0; i < count; ++i) {
        KeptFixture f;
        // This gives 40 clock values from 0 to 585 minutes. Every reading therefore falls on the
        // 10th, between 00:00 and 09:45, and repeats are frequent.
        const std::uint32_t minute = next(40) * 15;
        char time[64];
        // For i = 0 all three extras apply: a leading blank, "-05:00" and a trailing tab. That
        // gives " 2020-03-10 hh:mm:00-05:00" followed by a tab.
        std::snprintf(time, sizeof time, "%s2020-03-%02u %02u:%02u:00%s%s", i % 11 == 0 ? " " : "",
                      10 + minute / 1440, minute / 60 % 24, minute % 60,
                      i % 5 == 0 ? "-05:00" : "+00:00", i % 13 == 0 ? "\t" : "");
        f.time = time;
        // Every 17th and every 38th reading has no flow.
        f.value = i % 17 == 0 || i % 38 == 0
                      ? ""
                      : std::to_string(next(1000)) + "." + std::to_string(i % 10);
        f.location = locations[next(6)];
        // Mostly one series, as downloads are.
        const std::uint32_t series = next(8) < 5 ? 0 : next(4);
        f.parameter = parameters[series];
        f.statistic = statistics[next(8) < 6 ? series : next(4)];
        f.unit = units[next(3)];
        f.modified = i % 3 == 0 ? ""
                                : (i % 3 == 1 ? "2021-01-01 00:00:0" + std::to_string(i % 7) + "." +
                                                    std::to_string(i) + "+00:00"
                                              : "2021-01-01");
        // Every 19th reading has a 230-byte qualifier. Otherwise every fourth is "ICE" and the
        // rest have none.
        f.qualifier =
            i % 19 == 0 ? "['" + std::string(230, 'Q') + "', 'ICE']" : (i % 4 ? "" : "ICE");
        fixtures.push_back(f);
    }
    return fixtures;
}

std::string keptCsv(const std::vector<KeptFixture>& fixtures) {
    const std::string header = "monitoring_location_id,parameter_code,statistic_id,time,value,"
                               "unit_of_measure,last_modified,qualifier\n";
    std::string text = header;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const KeptFixture& f = fixtures[i];
        // The qualifier is quoted only when it contains a comma, which happens only for the long
        // list.
        text +=
            f.location + "," + f.parameter + "," + f.statistic + "," + f.time + "," + f.value +
            "," + f.unit + "," + f.modified + "," +
            (f.qualifier.find(',') == std::string::npos ? f.qualifier : "\"" + f.qualifier + "\"") +
            "\n";
        // A repeated header after every 97th row starts a new page.
        if (i % 97 == 96) {
            text += header; // the next page
        }
        if (i == 150) {
            // Other columns from here on.
            text += "time,value,monitoring_location_id,parameter_code,statistic_id\n";
            // These 30 rows have columns in another order: days 10 to 18 and hours 00 to 09 at a
            // quarter past.
            for (std::size_t j = 0; j < 30; ++j) {
                text += "2020-03-1" + std::to_string(j % 9) + " 0" + std::to_string(j % 10) +
                        ":15:00+00:00," + std::to_string(j) + ",USGS-" + std::to_string(j % 4) +
                        ",00060,00011\n";
            }
            text += header;
        }
    }
    return text;
}

std::string keptGeoJson(const std::vector<KeptFixture>& fixtures) {
    std::vector<std::string> features;
    for (const KeptFixture& f : fixtures) {
        std::string time = f.time;
        // A trailing tab becomes the JSON escape "\t", so the GeoJSON time carries the same
        // character as the CSV one.
        if (time.back() == '\t') {
            time.replace(time.size() - 1, 1, "\\t");
        }
        std::string properties = "\"time\":\"" + time + "\"";
        const std::pair<const char*, const std::string*> others[] = {
            {"value", &f.value},
            {"monitoring_location_id", &f.location},
            {"parameter_code", &f.parameter},
            {"statistic_id", &f.statistic},
            {"unit_of_measure", &f.unit},
            {"last_modified", &f.modified}};
        for (const auto& [name, text] : others) {
            // Empty fields are left out as members instead of being written as empty strings.
            if (!text->empty()) {
                properties += std::string(",\"") + name + "\":\"" + *text + "\"";
            }
        }
        if (!f.qualifier.empty()) {
            properties += ",\"qualifier\":[\"" + f.qualifier.substr(0, 40) + "\",\"I\\u0043E\"]";
        }
        // A property a line, as the service writes them.
        std::string text;
        // A line break after every comma puts each property on its own line, so readings' line
        // numbers differ between the GeoJSON and CSV forms.
        for (const char c : feature(properties)) {
            text += c;
            if (c == ',') {
                text += '\n';
            }
        }
        features.push_back(text);
    }
    return collection(features);
}

TEST(ReadingCollectorTest, KeepsReadingsMadeReadyOnTheParsingThreadsAsItKeepsThemOneByOne) {
    const std::vector<KeptFixture> fixtures = keptFixtures(400);
    std::vector<KeptFixture> badTime = fixtures;
    badTime[233].time = "2020-03-32 00:00:00+00:00";
    std::vector<KeptFixture> noOffset = fixtures;
    noOffset[301].time = "2020-03-12 10:00";
    std::vector<KeptFixture> oneStation = fixtures;
    for (KeptFixture& f : oneStation) {
        f.location = "USGS-1";
    }
    struct Source {
        const char* what;
        std::string csv;
        std::string geoJson;
    };
    const std::string blankAmong = keptCsv(fixtures);
    // This finds the first line end at or after the middle, so the extra blank line falls between
    // two whole lines.
    const std::size_t lineAt = blankAmong.find('\n', blankAmong.size() / 2);
    const Source sources[] = {
        {"readings of every sort", keptCsv(fixtures), keptGeoJson(fixtures)},
        {"a time of no form", keptCsv(badTime), keptGeoJson(badTime)},
        {"a time without offset among those with one", keptCsv(noOffset), keptGeoJson(noOffset)},
        {"one station", keptCsv(oneStation), keptGeoJson(oneStation)},
        {"a blank line among the readings",
         blankAmong.substr(0, lineAt + 1) + "\n" + blankAmong.substr(lineAt + 1), ""},
    };
    CollectorOptions withFallback;
    withFallback.station = "USGS-9";
    for (const Source& source : sources) {
        for (const bool csvForm : {true, false}) {
            const std::string& text = csvForm ? source.csv : source.geoJson;
            // The blank-line source has no GeoJSON text, so only its CSV form is read.
            if (text.empty()) {
                continue;
            }
            for (const CollectorOptions& options : {CollectorOptions{}, withFallback}) {
                // The reference is one 1 MiB block, no threads, one by one. Each option set gets
                // its own reference.
                const std::string expected = keptFrom(text, csvForm, 1 << 20, 0, true, options);
                EXPECT_NE(expected.find('\n'), std::string::npos);
                for (const std::size_t bytes : {200, 1000, 4096}) {
                    for (const std::size_t threads : {1, 3}) {
                        for (const bool oneByOne : {true, false}) {
                            EXPECT_EQ(keptFrom(text, csvForm, bytes, threads, oneByOne, options),
                                      expected)
                                << source.what << (csvForm ? ", CSV" : ", GeoJSON") << ", " << bytes
                                << "-byte blocks, " << threads << " threads"
                                << (oneByOne ? ", one by one" : ", made ready");
                        }
                    }
                }
            }
        }
    }
}

// Here `keptFrom` is fed through a `FailingSource` instead of from memory, so a source that fails
// part-way, as well as one read to its end, must leave a record the same as the reference.
TEST(ReadingCollectorTest, KeepsTheReadingsOfCsvPagesMadeReadyAsItKeepsThemOneByOne) {
    for (const std::string& text : csvPages()) {
        for (const std::size_t failAt : {text.size(), text.size() / 2}) {
            FailingSource inTurn(text, failAt);
            const std::string expected = keptFrom(inTurn, true, 64, 0, true);
            for (const std::size_t bytes : {64, 65, 100, 1000}) {
                for (const std::size_t threads : {1, 3}) {
                    // A fresh source is needed for every run, because reading advances `at`.
                    FailingSource source(text, failAt);
                    EXPECT_EQ(keptFrom(source, true, bytes, threads, false), expected)
                        << bytes << "-byte blocks, " << threads << " threads, failing at " << failAt
                        << " of " << text.size() << ":\n"
                        << text.substr(0, 200);
                }
            }
        }
    }
}

// --- the replay made ahead -------------------------------------------------------------------

// Everything a sink is handed, one line each, and what the replay returned.
struct LoggingSink {
    bool skipMissing = false;
    int refuseAt = 0; // the take that is refused, counted from 1; 0: none
    std::vector<std::string> log;
    int takes = 0;

    void beginBlock(const BlockFacts&) {}
    // `%.17g` prints the double with enough digits that any difference in `flowValue` shows.
    Status take(const FlowRecord& r, std::int64_t line) {
        if (++takes == refuseAt) {
            log.push_back("refused @" + std::to_string(line));
            // The refusal is logged before it is returned, so the refused line appears in the
            // comparison.
            return RunError{kTypeMismatch, "refused @" + std::to_string(line)};
        }
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, " %d %lld/%d %lld %.17g %lld/%d/%d @%lld",
                      r.minuteOfDay, static_cast<long long>(r.timestamp.dayNumber),
                      r.timestamp.secondOfDay, static_cast<long long>(r.instant), r.flowValue,
                      static_cast<long long>(r.flowExact.digits), r.flowExact.scale,
                      r.flowIsExact ? 1 : 0, static_cast<long long>(line));
        log.push_back(std::string(r.station) + " " + std::string(r.parameter) + " " +
                      std::string(r.year) + "-" + std::string(r.month) + "-" + std::string(r.day) +
                      " " + std::string(r.hour) + ":" + std::string(r.minute) + " [" +
                      std::string(r.flowText) + "]" + numbers);
        return {};
    }
    Status takeWithoutFlow(const FlowRecord&, std::int64_t line, RunError why) {
        log.push_back("without @" + std::to_string(line) + ": " + why.message());
        if (!skipMissing) {
            return why;
        }
        return {};
    }
};

// This is the reference setting that every `kAheads` setting must match.
const ReplayAhead kAlone{std::numeric_limits<std::size_t>::max(), 1, 4096, 4, 0};
const std::vector<ReplayAhead> kAheads = {
    {0, 1, 1, 1, 1},   // a record a batch, one batch going round
    {0, 1, 7, 2, 2},   // batches that end anywhere, two making threads
    {0, 1, 64, 3, 3},  // three making threads, the last batch short
    {0, 1, 4096, 4, 1} // the whole record one batch
};

struct AheadCase {
    const char* what;
    std::vector<std::string> sources; // CSV texts, read one after another
    Settings settings;
    int refuseAt = 0;
    // The reference log's last line must start with "returned " followed by this text, or by
    // "success" when it is empty.
    std::string returned; // what the replay returns: "" for success, else its message's start
};

// The case's sources read into `collector`, one after another, and the record prepared.
void collect(const AheadCase& c, const ReplayAhead& ahead, ReadingCollector& collector) {
    // This must be set before any source is read into the collector.
    collector.setReplayAhead(ahead);
    for (std::size_t i = 0; i < c.sources.size(); ++i) {
        // The name "source N" is what errors like "source 2: line" report.
        collector.beginSource("source " + std::to_string(i + 1));
        MemoryByteSource raw(c.sources[i]);
        LineReader lines(raw);
        EXPECT_TRUE(readCsv(lines, collector)) << c.what;
    }
    EXPECT_TRUE(collector.prepare(c.settings.times)) << c.what;
}

std::vector<std::string> replayLog(const AheadCase& c, const ReplayAhead& ahead) {
    ReadingCollector collector(c.settings.options);
    collect(c, ahead, collector);
    LoggingSink sink{c.settings.skipMissing, c.refuseAt, {}};
    const Status replayed = collector.replay(sink);
    sink.log.push_back(replayed ? std::string("returned success")
                                : "returned " + replayed.error().message());
    return sink.log;
}

// Shuffled readings of two stations, a quarter hour apart over `days` days, at the offset given,
// with some instants twice; `odd(i)` may put any reading's flow (or whole row) otherwise.
std::string shuffledCsv(int readings, const std::string& offset,
                        const std::function<std::string(int)>& odd = {}) {
    // This writes the rows in index order, then shuffles them so the times arrive out of order.
    std::vector<std::string> rows;
    for (int i = 0; i < readings; ++i) {
        // For 400 readings the period is 360, so readings 360 to 399 repeat the instants of 0 to
        // 39. Each period used (360, 270, 180, 90, 45) is a multiple of 3, so a repeated instant
        // always falls to the same station as the original.
        const int at = i % (readings - readings / 10); // the last tenth again
        char time[64];
        std::snprintf(time, sizeof time, "2020-03-%02d %02d:%02d%s", 1 + at / 96 % 28, at / 4 % 24,
                      at % 4 * 15, offset.c_str());
        std::string row = std::string(i % 3 == 0 ? "A-2" : "A-1") + ",,," + time + ",";
        const std::string other = odd ? odd(i) : std::string();
        // `odd` replaces everything from the flow on: value, last_modified and qualifier.
        row += other.empty() ? std::to_string(i) + "." + std::to_string(i % 7) + ",," : other;
        rows.push_back(row + "\n");
    }
    // The seed is fixed. `std::shuffle`'s order for a given engine may still differ between
    // standard libraries, but the tests compare runs against each other, not against fixed text.
    std::mt19937 random(12345);
    std::shuffle(rows.begin(), rows.end(), random);
    std::string text;
    for (const std::string& row : rows) {
        text += row;
    }
    return csv(text);
}

// Readings of one station a quarter hour apart, in order but for the two at `swapAt` and the
// one after it, swapped (none where negative).
std::string inOrderCsv(int readings, int swapAt) {
    // Row `i` is the i-th quarter hour from 2020-03-01 00:00Z, with flow `i`.
    std::vector<std::string> rows;
    for (int i = 0; i < readings; ++i) {
        char row[96];
        std::snprintf(row, sizeof row, "A-1,,,2020-03-%02d %02d:%02dZ,%d,,\n", 1 + i / 96 % 28,
                      i / 4 % 24, i % 4 * 15, i);
        rows.push_back(row);
    }
    if (swapAt >= 0) {
        std::swap(rows[static_cast<std::size_t>(swapAt)],
                  rows[static_cast<std::size_t>(swapAt) + 1]);
    }
    std::string text;
    for (const std::string& row : rows) {
        text += row;
    }
    return csv(text);
}

std::vector<AheadCase> aheadCases() {
    // This builds an `odd` function from index-to-text pairs, and returns "" for indexes not
    // listed.
    const auto flowAt = [](std::map<int, std::string> flows) {
        return [flows](int i) {
            const auto found = flows.find(i);
            return found == flows.end() ? std::string() : found->second;
        };
    };
    // This gives an empty flow with an ICE qualifier.
    const std::string iced = ",,['ICE']";
    const std::string plain = shuffledCsv(400, "+00:00");
    return {
        {"without offsets", {shuffledCsv(400, "")}, {}, 0, ""},
        {"in order", {inOrderCsv(400, -1)}, {}, 0, ""},
        // Where the readings are looked at in stretches, at the seams of two, three and four.
        {"in order but for two at the middle", {inOrderCsv(400, 199)}, {}, 0, ""},
        {"in order but for two at a third", {inOrderCsv(399, 132)}, {}, 0, ""},
        {"in order but for two at a quarter", {inOrderCsv(400, 99)}, {}, 0, ""},
        {"at an offset, shown as written", {plain}, {}, 0, ""},
        {"shown in UTC from another offset",
         {shuffledCsv(400, "-05:00")},
         shown(ShownTimes::Utc),
         0,
         ""},
        {"shown at a fixed offset",
         {shuffledCsv(400, "-05:00")},
         shown(ShownTimes::fixed(5 * 3600 + 1800)),
         0,
         ""},
        {"long flows stay views of the kept text",
         {shuffledCsv(300, "Z",
                      [](int i) {
                          // Every fifth reading gets 70 blanks before "12.5" and 9 after.
                          return i % 5 == 0
                                     ? std::string(70, ' ') + "12.5" + std::string(9, ' ') + ",,"
                                     : std::string();
                      })},
         {},
         0,
         ""},
        {"flows that are no number, early and late in the file",
         {shuffledCsv(400, "Z", flowAt({{3, "x1,,"}, {250, "2e,,"}, {399, "3y,,"}}))},
         {},
         0,
         "Error 13"},
        {"readings without a flow, refused",
         {shuffledCsv(400, "Z", flowAt({{10, iced}, {11, "Ice,,"}, {300, iced}}))},
         {},
         0,
         "Error 13"},
        {"readings without a flow, left out",
         {shuffledCsv(400, "Z", flowAt({{10, iced}, {11, "Ice,,"}, {300, iced}}))},
         skippingMissing(),
         0,
         ""},
        {"left out, and a flow fault after them",
         {shuffledCsv(400, "Z", flowAt({{10, iced}, {200, "1x,,"}, {300, iced}}))},
         skippingMissing(),
         0,
         "Error 13"},
        {"the sink refuses the first", {plain}, {}, 1, "Error 13: refused"},
        {"the sink refuses the fiftieth", {plain}, {}, 50, "Error 13: refused"},
        {"the sink refuses before a fault is met",
         {shuffledCsv(400, "Z", flowAt({{5, "1x,,"}}))},
         {},
         50,
         "Error 13"},
        {"several sources, a fault in the second",
         {shuffledCsv(200, "Z"), shuffledCsv(300, "Z", flowAt({{150, "4bad,,"}})),
          shuffledCsv(100, "Z", flowAt({{1, "5worse,,"}}))},
         {},
         0,
         "Error 13: Type mismatch: source 2: line"},
        {"several sources, times with and without an offset, a flow fault before",
         {shuffledCsv(200, "Z", flowAt({{150, "6z,,"}})), shuffledCsv(50, "")},
         {},
         0,
         "Error 13: Type mismatch: source 1: line"},
        {"several sources, times with and without an offset",
         {shuffledCsv(200, "Z"), shuffledCsv(50, "")},
         {},
         0,
         "Error 13: Type mismatch: source 2: line"},
    };
}

// For every case, the single-thread reference must end as the case expects. Each `kAheads` setting
// must then produce the identical log.
TEST(ReadingCollectorTest, ReplaysAheadAsOnOneThread) {
    const std::vector<AheadCase> cases = aheadCases();
    for (const AheadCase& c : cases) {
        const std::vector<std::string> expected = replayLog(c, kAlone);
        EXPECT_EQ(
            expected.back().rfind("returned " + (c.returned.empty() ? "success" : c.returned), 0),
            0u)
            << c.what << ": " << expected.back();
        for (const ReplayAhead& ahead : kAheads) {
            EXPECT_EQ(replayLog(c, ahead), expected)
                << c.what << ", " << ahead.makers << " threads, batches of " << ahead.batchReadings;
        }
    }
}

// The pass over a kept record, its outputs' every call logged and the `failAt`-th failing:
// where its records are made ahead, their rows are written ahead with them.
struct RowsCase {
    bool vask = true;
    bool date = true;
    std::size_t capacity = OutputBuffer::kDefaultCapacity;
};

std::vector<std::string> passLog(const AheadCase& c, const ReplayAhead& ahead, const RowsCase& rows,
                                 int failAt = 0) {
    ReadingCollector collector(c.settings.options);
    collect(c, ahead, collector);
    testing::LoggedOutputs logged(failAt, rows.capacity, rows.vask, rows.date);
    // `nullptr` is passed as the second member of `PassSettings`.
    ReadingPass pass(logged.outputs, PassSettings{c.settings.skipMissing, nullptr});
    // If starting the outputs fails, nothing is replayed, and the log ends with that error.
    Status status = logged.outputs.start();
    if (status) {
        status = collector.replay(pass);
    }
    std::string ended;
    if (status) {
        const Result<ConversionResult> found = pass.finish(collector.endLine());
        if (found) {
            const ConversionResult& r = found.value();
            // This summarises the counts, the last station and each figure text in one line, so
            // the numbers a pass finds are compared too.
            ended = std::to_string(r.recordCount) + ' ' + std::to_string(r.withoutFlow) + ' ' +
                    std::to_string(r.outOfOrder) + ' ' + r.lastStation;
            for (const std::string& figure : r.figures.texts) {
                ended += '|' + figure;
            }
            status = logged.flush();
        } else {
            status = found.error();
        }
    }
    // The last entry is either the summary or the error returned.
    logged.log.calls.push_back(status ? ended : "returned " + status.error().message());
    return logged.log.calls;
}

// The small buffers (160, 170 and 200 bytes) fill often, while 64 KiB rarely does. The VASK and
// Date outputs are each also left off once.
TEST(ReadingCollectorTest, RowsMadeAheadAreTheRowsWrittenOneByOne) {
    const std::vector<RowsCase> outputs = {
        {true, true, 160}, {true, false, 200}, {false, true, 170}, {true, true, 1 << 16}};
    std::size_t written = 0;
    for (const AheadCase& c : aheadCases()) {
        for (const RowsCase& rows : outputs) {
            const std::vector<std::string> expected = passLog(c, kAlone, rows);
            for (const ReplayAhead& ahead : kAheads) {
                ASSERT_EQ(passLog(c, ahead, rows), expected)
                    << c.what << ", " << ahead.makers << " threads, batches of "
                    << ahead.batchReadings << ", VASK " << rows.vask << ", Date " << rows.date
                    << ", buffers of " << rows.capacity;
            }
            written += expected.size();
        }
    }
    // This check makes sure the cases produced enough output calls to make the comparison mean
    // something.
    EXPECT_GT(written, 2000u);
}

TEST(ReadingCollectorTest, AnOutputFailingAtAnyCallFailsAsWithRowsWrittenOneByOne) {
    const RowsCase rows{true, true, 600};
    const std::vector<AheadCase> cases = aheadCases();
    std::size_t failures = 0;
    for (const AheadCase& c : cases) {
        // The unfailed reference's call count bounds `failAt`, so each call the pass makes fails
        // once.
        const std::size_t calls = passLog(c, kAlone, rows).size();
        for (int failAt = 1; failAt <= static_cast<int>(calls); ++failAt) {
            const std::vector<std::string> expected = passLog(c, kAlone, rows, failAt);
            // Only the second and third `kAheads` settings are tried, because every case is
            // repeated for every failing call.
            for (const ReplayAhead& ahead : {kAheads[1], kAheads[2]}) {
                ASSERT_EQ(passLog(c, ahead, rows, failAt), expected)
                    << c.what << ", call " << failAt << " of " << calls << " failing, "
                    << ahead.makers << " threads, batches of " << ahead.batchReadings;
            }
            // This counts the runs in which the injected failure reached the end of the log. More
            // than 100 shows that failures were actually exercised.
            failures += expected.back().ends_with("no space left on the device") ? 1 : 0;
        }
    }
    EXPECT_GT(failures, 100u);
}

} // namespace
} // namespace zur
