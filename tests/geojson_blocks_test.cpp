// SPDX-License-Identifier: Apache-2.0
// A GeoJSON source parsed in blocks on several threads tells what reading it in order tells,
// to the byte: the readings, their lines, the error and where reading stopped.
// Small fixtures in blocks of every size put a block's start everywhere in them.
#include "conversion/geojson_reader.h"
#include "conversion/reading_collector.h"
#include "runtime/byte_source.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zur {
namespace {

// Everything a reader hands on, as text; refuses the reading numbered `refuseAt` (from 1).
struct Transcript final : ServiceReadingSink {
    // With refuseAt 0 nothing is refused, because the count is already 1 when it is first
    // compared.
    explicit Transcript(std::size_t refuseAt = 0) : refuseAt(refuseAt) {}
    std::size_t refuseAt;
    std::size_t count = 0;
    std::string text;

    void beginSource(std::string) override {}
    Status add(const ServiceReading& r) override {
        // The reading is written into the text before any refusal, so a refused reading still
        // shows in the transcript.
        ++count;
        text.append("@").append(std::to_string(r.line));
        for (std::string_view field : {r.time, r.value, r.location, r.parameter, r.statistic,
                                       r.unit, r.lastModified, r.qualifier}) {
            text.append("|").append(field);
        }
        text.append("\n");
        if (count == refuseAt) {
            // The refusal is a type mismatch named at the reading's own line, just as a reader's
            // own error would be.
            return typeMismatch(r.line, "refused");
        }
        return {};
    }
    // The end is recorded as a line number, so two ways of reading must also agree on where the
    // source stopped.
    void sourceEnded(std::int64_t lineAfterLast) override {
        text.append("end ").append(std::to_string(lineAfterLast)).append("\n");
    }
    std::size_t readings() const override { return count; }
};

// The bytes in reads of at most `piece`, and then, where `failAt` is reached, a read failure.
class Pieces final : public ByteSource {
public:
    // The default failAt of npos is never reached, so such a source only ever ends.
    Pieces(std::string_view bytes, std::size_t piece, std::size_t failAt = std::string::npos)
        : bytes_(bytes), piece_(piece), failAt_(failAt) {}
    Result<std::size_t> read(char* buffer, std::size_t size) override {
        // Once the position reaches failAt_, this read and every later one fail. With failAt_ 0
        // the very first read fails, and with failAt_ equal to the length, the read after the last
        // byte fails instead of ending.
        if (at_ >= failAt_) {
            return accessError("the disk went away");
        }
        // The count is the least of the buffer size, the piece, the bytes left, and the bytes left
        // before failAt_. The inner min keeps that last term from wrapping below zero. For piece
        // 37, position 30 and failAt 50, the count is 20.
        const std::size_t count =
            std::min({size, piece_, bytes_.size() - at_, failAt_ - std::min(failAt_, at_)});
        std::memcpy(buffer, bytes_.data() + at_, count);
        at_ += count;
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::size_t failAt_;
    std::size_t at_ = 0;
};

std::string readWith(std::string_view text, const GeoJsonSplit& split, std::size_t refuseAt,
                     std::size_t failAt) {
    // The source hands out at most split.readBytes bytes a read, so the parser also meets reads
    // cut short.
    Pieces source(text, split.readBytes, failAt);
    Transcript sink(refuseAt);
    const Status read = readGeoJson(source, sink, split);
    // Readings, their lines, the end line and the reader's answer all end up in one string, so
    // equal strings mean equal behaviour.
    return sink.text + (read ? "read" : read.error().message());
}

// A feature as the service writes it, one property a line, with the line end given.
std::string feature(const std::string& time, const std::string& value, const char* end = "\n") {
    // Every line of the feature ends with `end`. With "" the whole feature is one line, and with
    // "\r" it has lone CRs.
    std::string text = std::string("    {") + end + "      \"type\": \"Feature\"," + end +
                       "      \"properties\": {" + end +
                       "        \"monitoring_location_id\": \"USGS-01646500\"," + end +
                       "        \"parameter_code\": \"00060\", \"statistic_id\": \"00011\"," + end +
                       "        \"time\": \"" + time + "\"," + end + "        \"value\": " + value +
                       "," + end + "        \"unit_of_measure\": \"ft^3/s\", \"qualifier\": null," +
                       end + "        \"last_modified\": \"2026-03-10T11:02:41.118+00:00\"" + end +
                       "      }," + end + "      \"id\": \"x\", \"geometry\": null" + end + "    }";
    return text;
}

// Features numbered from `from`, separated by "," and the line end. Reading i is timed at hour i /
// 60 % 24 and minute i % 60, and its value is the string "i.5".
std::string features(int count, const char* end = "\n", int from = 0) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
        char time[32];
        // For i = 61 the time is "2026-03-09T01:01:00+00:00".
        std::snprintf(time, sizeof time, "2026-03-09T%02d:%02d:00+00:00", i / 60 % 24, i % 60);
        if (i > from) {
            text.append(",").append(end);
        }
        std::string value = "\"";
        value.append(std::to_string(i)).append(".5\"");
        text.append(feature(time, value, end));
    }
    return text;
}

// Wraps the features in a collection whose every line ends with `end`, including the last.
std::string collection(const std::string& inside, const char* end = "\n") {
    return std::string("{") + end + "  \"type\": \"FeatureCollection\"," + end +
           "  \"features\": [" + end + inside + end + "  ]," + end + "  \"numberReturned\": 3" +
           end + "}" + end;
}

struct BlocksCase {
    const char* what;
    std::string text;
};
// Lets the test framework print a case by its description instead of its bytes.
void PrintTo(const BlocksCase& c, std::ostream* os) {
    *os << c.what;
}

std::vector<BlocksCase> blocksCases() {
    const std::string two = features(2);
    return {
        {"two documents, LF", collection(features(6)) + "\n" + collection(features(5, "\n", 6))},
        {"CR LF, and a document right after another",
         collection(features(6, "\r\n"), "\r\n") + collection(features(4, "\r\n", 6), "\r\n")},
        {"lone CRs", collection(features(5, "\r"), "\r")},
        {"one line", collection(features(7, ""), "")},
        {"a byte-order mark", std::string("\xEF\xBB\xBF").append(collection(features(5)))},
        {"escaped strings and a qualifier list",
         collection(features(2) + ",\n" +
                    feature("2026-03-09T\\u0030"
                            "9:00:00+00:00",
                            "\"1\\u002e5\"") +
                    ",\n" +
                    std::string("{\"type\":\"Feature\",\"properties\":{\"time\":\"2026-03-09\","
                                "\"value\":\"2\",\"qualifier\":[\"ICE\",\"E\\\"Q\"]}},\n") +
                    features(3, "\n", 20))},
        {"numbers and nulls",
         collection(features(2) + ",\n" + feature("2026-03-09T10:00:00Z", "12.50e1") + ",\n" +
                    feature("2026-03-09T10:15:00Z", "null") + ",\n" + features(2, "\n", 30))},
        {"a feature's start inside strings",
         collection(features(2) + ",\n" +
                    feature("2026-03-09T11:00:00Z", "\"[ {\\\"type\\\": 1}, {\\\"a\\\":2}\"") +
                    ",\n" + features(3, "\n", 40)) +
             "{\"type\":\"FeatureCollection\",\"description\":\", {\\\"x\\\": [ {\\\"y\\\": 1},"
             " { \\\"z\\\": 3}\",\"features\":[" +
             features(3, " ", 50) + "]}"},
        {"objects in arrays besides the features",
         collection(features(4)) + "{\"features\":[" + features(2, "\n", 60) +
             "],\"links\":[{\"href\":\"a\"}, {\"href\":\"b\"}, {\"rel\":\"next\"}],"
             "\"type\":\"FeatureCollection\"}"},
        {"keys in another order",
         "{\"features\":[{\"geometry\":{\"coordinates\":[-92.5,40.2],\"type\":\"Point\"},"
         "\"id\":\"a\",\"properties\":{\"time\":\"2025-01-01T00:00:00+00:00\",\"value\":\"1\"},"
         "\"type\":\"Feature\"}, {\"geometry\":null,\"properties\":{\"time\":"
         "\"2025-01-01T00:15:00+00:00\",\"value\":\"2\"}}, {\"properties\":{\"time\":"
         "\"2025-01-01T00:30:00+00:00\"},\"properties\":{\"value\":\"3\"}}],"
         "\"type\":\"FeatureCollection\"}"},
        {"a missing comma", collection(features(3) + "\n" + features(3, "\n", 3))},
        {"invalid JSON inside a feature",
         collection(features(3) +
                    ",\n    {\"type\": \"Feature\", \"properties\": {\"time\" "
                    "\"x\"}},\n" +
                    features(3, "\n", 3))},
        {"a property of the wrong type",
         collection(features(3) + ",\n" + feature("2026-03-09T12:00:00Z", "true") + ",\n" +
                    features(3, "\n", 10))},
        {"a feature without a time",
         collection(features(4) + ",\n{\"type\":\"Feature\",\"properties\":{\"value\":\"1\"}},\n" +
                    features(2, "\n", 10))},
        {"a feature that is no object",
         collection(features(4) + ",\n  17,\n" + features(2, "\n", 10))},
        {"the error answer after a page",
         collection(features(4)) +
             "{\"code\": \"InvalidParameterValue\", \"description\": \"no, {\\\"a\\\": 1}\"}\n"},
        {"a document that is no collection after one that is",
         collection(features(4)) + "{\"type\":\"Feature\",\"features\":[" + features(2) + "]}"},
        {"cut short inside a feature", collection(features(5)).substr(0, 2000)},
        {"cut short between features",
         collection(features(5)).substr(0, collection(features(5)).find(",\n    {", 1500) + 2)},
        {"a NUL byte inside a feature",
         [] {
             // Two characters into the first "\"value\"" key after offset 1200, a NUL byte
             // replaces the 'a' of the key.
             std::string text = collection(features(5));
             text[text.find("\"value\"", 1200) + 2] = '\0';
             return text;
         }()},
        {"a NUL byte between documents",
         collection(features(3)) + std::string(1, '\0') + collection(features(2))},
        {"blanks after the last document", collection(two) + "\n\r\n  \t\n"},
    };
}

class GeoJsonBlocksTest : public ::testing::TestWithParam<BlocksCase> {};

// What a collector keeps of the source, read in blocks of `split` (its readings made ready
// where they are parsed) or in order: how the reading ended, and the record of the readings
// kept, each as its flow, instant and line.
std::string keptWith(std::string_view text, const GeoJsonSplit& split, std::size_t failAt) {
    // Records what the collector replays: each kept reading as its flow, instant and line, and
    // each reading without a flow as its error, instant and line.
    struct Rows {
        std::string text;
        void beginBlock(const BlockFacts&) {}
        Status take(const FlowRecord& record, std::int64_t line) {
            text.append(record.flowText)
                .append(" ")
                .append(std::to_string(record.instant))
                .append(" @")
                .append(std::to_string(line))
                .append("\n");
            return {};
        }
        Status takeWithoutFlow(const FlowRecord& record, std::int64_t line, RunError why) {
            text.append(why.message()).append(" ").append(std::to_string(record.instant));
            text.append(" @").append(std::to_string(line)).append("\n");
            return {};
        }
    } rows;
    Pieces source(text, split.readBytes, failAt);
    ReadingCollector collector;
    const Status read = readGeoJson(source, collector, split);
    // The head of the record: how reading ended, how many readings the collector holds, and its
    // end line.
    std::string told = (read ? "read" : read.error().message()) + ", " +
                       std::to_string(collector.readings()) + " readings, end " +
                       std::to_string(collector.endLine()) + "\n";
    // Replay runs only once prepare succeeds. Otherwise the prepare error ends the record in place
    // of "made".
    Status made = collector.prepare(ShownTimes::AsGiven);
    if (made) {
        made = collector.replay(rows);
    }
    // Warnings are recorded whether or not the readings were made ready.
    for (const std::string& warning : collector.warnings()) {
        told.append(warning).append("\n");
    }
    return told + rows.text + (made ? "made" : made.error().message());
}

TEST_P(GeoJsonBlocksTest, BlocksOfEverySizeTellWhatReadingInOrderTells) {
    const std::string& text = GetParam().text;
    // Reading in order is the reference every split must match byte for byte.
    const GeoJsonSplit whole{0, JsonInputStream::kReadBytes, 0, 0}; // read in order
    const std::string expected = readWith(text, whole, 0, std::string::npos);
    // Each fixture must hand on at least one reading, or matching it would prove little.
    ASSERT_NE(expected.find('@'), std::string::npos) << expected;
    // Every small block, each run reading on past a feature; then blocks a few bytes apart up
    // to the whole, with runs that read on less than a feature's length, as far, or further.
    for (std::size_t block = 1; block <= text.size() + 1; block += block < 48 ? 1 : 11) {
        // Past 48 bytes, block % 3 picks the read-on distance: the block's own size, 300, or
        // 65536.
        const std::size_t overlaps[] = {block, 300, 65536};
        // Below 48 bytes a block always reads on 600 bytes.
        const std::size_t overlap = block < 48 ? 600 : overlaps[block % 3];
        {
            // The read size runs from 1 to 4 bytes (block % 5, at least 1), and the last field
            // from 1 to 3.
            const GeoJsonSplit split{block, std::max<std::size_t>(1, block % 5), overlap,
                                     1 + block % 3};
            ASSERT_EQ(readWith(text, split, 0, std::string::npos), expected)
                << "blocks of " << block << ", " << overlap << " read on";
        }
    }
}

TEST_P(GeoJsonBlocksTest, AReadingRefusedStopsTheReadingThere) {
    const std::string& text = GetParam().text;
    const GeoJsonSplit whole{0, JsonInputStream::kReadBytes, 0, 0}; // read in order
    // A first read in order only counts the readings, so each one can be refused in turn; its
    // answer is not needed.
    Transcript all;
    Pieces source(text, whole.readBytes);
    (void)readGeoJson(source, all, whole);
    for (std::size_t refuseAt = 1; refuseAt <= all.count; ++refuseAt) {
        const std::string expected = readWith(text, whole, refuseAt, std::string::npos);
        for (const std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{333}}) {
            // Each refusal is checked with blocks of 7, 64 and 333 bytes, so it falls in different
            // places within a block.
            ASSERT_EQ(readWith(text, {block, 16, 4096, 2}, refuseAt, std::string::npos), expected)
                << "refused at " << refuseAt << ", blocks of " << block;
        }
    }
}

TEST_P(GeoJsonBlocksTest, ReadingsMadeReadyInBlocksAreKeptAsThoseReadInOrder) {
    const std::string& text = GetParam().text;
    // failAt at the full length fails only the read after the last byte. At half the length it
    // cuts the source, so the collector holds only what came before.
    for (const std::size_t failAt : {text.size(), text.size() / 2}) {
        const std::string expected = keptWith(text, {0, 37, 0, 0}, failAt);
        // Block sizes grow by 1 + block / 3: 7, 10, 14, 19, 26 and so on.
        for (std::size_t block = 7; block <= text.size() + 1; block += 1 + block / 3) {
            ASSERT_EQ(keptWith(text, {block, 37, 4096, 1 + block % 3}, failAt), expected)
                << "blocks of " << block << ", failing at " << failAt;
        }
    }
}

TEST_P(GeoJsonBlocksTest, AReadFailureIsToldWhereReadingInOrderTellsIt) {
    const std::string& text = GetParam().text;
    // The failure point steps by 1 up to 8 bytes, then by 1 + failAt / 8: 8, 10, 12 and so on.
    for (std::size_t failAt = 0; failAt <= text.size(); failAt += 1 + failAt / 8) {
        const std::string expected = readWith(text, {0, 37, 0, 0}, 0, failAt);
        for (const std::size_t block : {std::size_t{37}, std::size_t{200}}) {
            ASSERT_EQ(readWith(text, {block, 37, 4096, 3}, 0, failAt), expected)
                << "failing at " << failAt << ", blocks of " << block;
        }
    }
}

// Test names are built from the case description, with every character that is not a letter or
// digit turned into '_'.
INSTANTIATE_TEST_SUITE_P(Sources, GeoJsonBlocksTest, ::testing::ValuesIn(blocksCases()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what)) {
                                 // The cast to unsigned char keeps std::isalnum from being given a
                                 // negative value, which it does not accept.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
} // namespace zur
