// SPDX-License-Identifier: Apache-2.0
#include "conversion/geojson_reader.h"

#include "conversion/geojson_blocks.h"
#include "conversion/json_input_stream.h"
#include "runtime/byte_scan.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string>
#include <vector>

namespace zur {

namespace {

// How many of the `size` bytes at `p` a JSON string holds as they are.
std::size_t plainStringRun(const char* p, std::size_t size) {
    std::size_t i = 0;
#if defined(ZUR_BYTE_SCAN_SSE2)
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i controls = _mm_set1_epi8(0x1F);
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
                                          _mm_cmpeq_epi8(_mm_max_epu8(chunk, controls), controls));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
#endif
    while (i < size && p[i] != '"' && p[i] != '\\' && static_cast<unsigned char>(p[i]) >= 0x20) {
        ++i;
    }
    return i;
}

// The properties a reading is made of, in the order of kServiceNames.
enum Property {
    kTime,
    kValue,
    kLocation,
    kParameter,
    kStatistic,
    kUnit,
    kModified,
    kQualifier,
    kOther
};

// Whether `key`, of the length of `name`, is it: a compare of a length known here.
template <std::size_t N> bool isName(std::string_view key, const char (&name)[N]) {
    return std::memcmp(key.data(), name, N - 1) == 0;
}

// A key is met some twenty times a reading: told apart by its length first.
Property propertyOf(std::string_view key) {
    switch (key.size()) {
    case 4:
        return isName(key, "time") ? kTime : kOther;
    case 5:
        return isName(key, "value") ? kValue : kOther;
    case 9:
        return isName(key, "qualifier") ? kQualifier : kOther;
    case 12:
        return isName(key, "statistic_id") ? kStatistic : kOther;
    case 13:
        return isName(key, "last_modified") ? kModified : kOther;
    case 14:
        return isName(key, "parameter_code") ? kParameter : kOther;
    case 15:
        return isName(key, "unit_of_measure") ? kUnit : kOther;
    case 22:
        return isName(key, "monitoring_location_id") ? kLocation : kOther;
    default:
        return kOther;
    }
}

constexpr std::size_t kDescriptionKept = 300;

// The SAX handler: a few frames deep, everything else passed over by counting its depth.
class FeatureHandler {
public:
    /// With `runs`, the features that runs parsed ahead are taken from them where a run
    /// begins. With `textsStay`, the stream's bytes outlive the readings handed on, which may
    /// hold the texts where they stand.
    FeatureHandler(JsonInputStream& stream, ServiceReadingSink& collector,
                   FeatureBlocks* runs = nullptr, bool textsStay = false)
        : stream_(stream), collector_(collector), runs_(runs), textsStay_(textsStay) {}

    void beginDocument(std::int64_t line) {
        documentLine_ = line;
        frames_.clear();
        skipDepth_ = 0;
        isCollection_ = false;
        hasCode_ = false;
        description_.reset();
    }
    /// Once the document parsed: whether it was a FeatureCollection.
    Status endDocument() {
        if (isCollection_) {
            return {};
        }
        if (hasCode_ && description_) {
            return typeMismatch(documentLine_,
                                "the archive answered with an error, not with "
                                "readings: " +
                                    quoteForMessage(*description_, kDescriptionKept));
        }
        return notACollection();
    }
    const std::optional<RunError>& failure() const { return failure_; }

    /// As between the features of a FeatureCollection's array, for a run of them.
    void beginFeatures() {
        beginDocument(1);
        frames_ = {Frame::Root, Frame::Features};
    }

    // RapidJSON's handler concept.
    bool Null() { return scalar(Kind::Null, {}, false); }
    bool Bool(bool) { return scalar(Kind::Boolean, {}, false); }
    bool Int(int) { return scalar(Kind::Number, {}, false); }
    bool Uint(unsigned) { return scalar(Kind::Number, {}, false); }
    bool Int64(std::int64_t) { return scalar(Kind::Number, {}, false); }
    bool Uint64(std::uint64_t) { return scalar(Kind::Number, {}, false); }
    bool Double(double) { return scalar(Kind::Number, {}, false); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copied) {
        return scalar(Kind::Number, std::string_view(text, length), copied);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copied) {
        return scalar(Kind::String, std::string_view(text, length), copied);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (skipDepth_ > 0) {
            return true;
        }
        // Named once here, as the frame it stands in reads it.
        const std::string_view key(text, length);
        if (!frames_.empty() && frames_.back() == Frame::Properties) {
            property_ = propertyOf(key);
            return true;
        }
        member_ = memberOf(key);
        return true;
    }
    bool StartObject() { return open(Kind::Object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Kind { Null, Boolean, Number, String, Object, Array };
    enum class Frame { Root, Features, Feature, Properties, Qualifier };
    enum class Member { Type, Features, Properties, Code, Description, Other };

    static Member memberOf(std::string_view key) {
        switch (key.size()) {
        case 4:
            return isName(key, "type")   ? Member::Type
                   : isName(key, "code") ? Member::Code
                                         : Member::Other;
        case 8:
            return isName(key, "features") ? Member::Features : Member::Other;
        case 10:
            return isName(key, "properties") ? Member::Properties : Member::Other;
        case 11:
            return isName(key, "description") ? Member::Description : Member::Other;
        default:
            return Member::Other;
        }
    }

    static const char* kindName(Kind kind) {
        switch (kind) {
        case Kind::Boolean:
            return "a boolean";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
        default:
            return "a value";
        }
    }

    bool fail(RunError error) {
        failure_ = std::move(error);
        return false;
    }
    RunError notACollection() {
        return typeMismatch(documentLine_, "not a GeoJSON FeatureCollection: this document has no "
                                           "\"type\": \"FeatureCollection\"");
    }
    // The line of the byte last taken, which is no line end.
    std::int64_t lineHere() const { return stream_.lineAt(stream_.Tell() - 1); }

    bool wrongType(Property property, Kind kind) {
        return fail(typeMismatch(featureLine_,
                                 "property " + quoteForMessage(kServiceNames[property]) +
                                     " of a reading is " + kindName(kind) +
                                     "; it must be a "
                                     "string, a number or null" +
                                     (property == kQualifier ? " or an array of strings" : "")));
    }

    bool scalar(Kind kind, std::string_view text, bool copied) {
        if (skipDepth_ > 0) {
            return true;
        }
        if (frames_.empty()) {
            return fail(notACollection());
        }
        switch (frames_.back()) {
        case Frame::Root:
            if (member_ == Member::Type) {
                isCollection_ = kind == Kind::String && text == "FeatureCollection";
            } else if (member_ == Member::Code) {
                hasCode_ = true;
            } else if (member_ == Member::Description && kind == Kind::String) {
                description_.emplace(text.substr(0, kDescriptionKept + 1));
            } else if (member_ == Member::Features) {
                return fail(typeMismatch(lineHere(), "the \"features\" of a FeatureCollection "
                                                     "are not an array"));
            }
            return true;
        case Frame::Features:
            return fail(typeMismatch(lineHere(), "a feature of a FeatureCollection is not an "
                                                 "object"));
        case Frame::Feature:
            if (member_ == Member::Properties && kind != Kind::Null) {
                return fail(typeMismatch(featureLine_, "the \"properties\" of a feature are "
                                                       "not an object"));
            }
            return true;
        case Frame::Properties: {
            const Property property = property_;
            if (property == kOther) {
                return true;
            }
            if (kind == Kind::Boolean) {
                return wrongType(property, kind);
            }
            present_[property] = kind != Kind::Null;
            if (textsStay_ && !copied) {
                texts_[property] = text;
            } else {
                texts_[property] = values_[property].assign(text);
            }
            return true;
        }
        case Frame::Qualifier:
            if (kind != Kind::String) {
                return wrongType(kQualifier, Kind::Array);
            }
            std::string& qualifier = values_[kQualifier];
            if (qualifier.size() < kDescriptionKept) {
                qualifier.append(qualifier.empty() ? "" : ", ").append(text);
            }
            texts_[kQualifier] = qualifier;
            return true;
        }
        return true;
    }

    bool open(Kind kind) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (frames_.empty()) {
            if (kind != Kind::Object) {
                return fail(notACollection());
            }
            frames_.push_back(Frame::Root);
            return true;
        }
        switch (frames_.back()) {
        case Frame::Root:
            if (member_ == Member::Features) {
                if (kind != Kind::Array) {
                    return fail(typeMismatch(lineHere(), "the \"features\" of a "
                                                         "FeatureCollection are not an array"));
                }
                frames_.push_back(Frame::Features);
                return true;
            }
            break;
        case Frame::Features:
            if (kind != Kind::Object) {
                return fail(typeMismatch(lineHere(), "a feature of a FeatureCollection is not "
                                                     "an object"));
            }
            featureLine_ = lineHere();
            present_.fill(false);
            frames_.push_back(Frame::Feature);
            return runs_ == nullptr || takeRuns();
        case Frame::Feature:
            if (member_ == Member::Properties) {
                if (kind != Kind::Object) {
                    return fail(typeMismatch(featureLine_, "the \"properties\" of a feature "
                                                           "are not an object"));
                }
                frames_.push_back(Frame::Properties);
                return true;
            }
            break;
        case Frame::Properties: {
            const Property property = property_;
            if (property == kOther) {
                break;
            }
            if (property != kQualifier || kind != Kind::Array) {
                return wrongType(property, kind);
            }
            present_[kQualifier] = true;
            values_[kQualifier].clear();
            texts_[kQualifier] = {};
            frames_.push_back(Frame::Qualifier);
            return true;
        }
        case Frame::Qualifier:
            return wrongType(kQualifier, Kind::Array);
        }
        skipDepth_ = 1;
        return true;
    }

    bool close() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        const Frame frame = frames_.back();
        frames_.pop_back();
        return frame == Frame::Feature ? takeReading() : true;
    }

    bool takeReading() {
        if (!present_[kTime]) {
            return fail(typeMismatch(featureLine_, "a reading without a time: the feature's "
                                                   "properties have no \"time\""));
        }
        ServiceReading reading;
        setServiceTexts(reading, [&](std::size_t property) {
            return present_[property] ? texts_[property] : std::string_view();
        });
        reading.line = featureLine_;
        if (Status added = collector_.add(reading); !added) {
            return fail(added.error());
        }
        return true;
    }

    // At the "{" of a feature, just taken: where a run of features parsed ahead begins here,
    // its readings are handed on as they are and the parse goes on in the feature where the
    // run stopped, as though it had read its way there; and so on while runs follow runs.
    bool takeRuns() {
        while (FeatureRun* run = runs_->runAt(stream_.Tell() - 1)) {
            const std::size_t ready = run->ready();
            if (ready > 0) {
                if (Status added =
                        collector_.addPrepared(*run->prepared, 0, ready, featureLine_ - 1);
                    !added) {
                    return fail(added.error());
                }
            }
            for (std::size_t i = 0; i < run->found.size(); ++i) {
                ServiceReading reading = run->found[i];
                reading.line += featureLine_ - 1;
                reading.times = &run->times[i];
                if (Status added = collector_.add(reading); !added) {
                    return fail(added.error());
                }
            }
            stream_.jumpTo(run->start + run->stop + 1, run->lineEnds);
            featureLine_ = lineHere();
        }
        return true;
    }

    JsonInputStream& stream_;
    ServiceReadingSink& collector_;
    FeatureBlocks* runs_;
    bool textsStay_;
    std::vector<Frame> frames_;
    int skipDepth_ = 0;
    Member member_ = Member::Other; // the member whose value comes next, outside properties
    Property property_ = kOther;    // likewise inside them
    std::int64_t documentLine_ = 1;
    std::int64_t featureLine_ = 1;
    bool isCollection_ = false;
    bool hasCode_ = false;
    std::optional<std::string> description_;
    std::array<bool, 8> present_{};
    std::array<std::string, 8> values_;
    std::array<std::string_view, 8> texts_; // in values_, or in the stream's bytes
    std::optional<RunError> failure_;
};

} // namespace

} // namespace zur

// RapidJSON's scans of blanks and of strings, over this stream a block at a time as over its
// own in-memory streams.
namespace rapidjson {

template <> inline void SkipWhitespace(zur::JsonInputStream& is) {
    is.skipBlanks();
}

using ZurReader = GenericReader<UTF8<>, UTF8<>, CrtAllocator>;
constexpr unsigned kZurParseFlags = kParseStopWhenDoneFlag | kParseNumbersAsStringsFlag;

template <>
template <>
inline void ZurReader::ScanCopyUnescapedString(zur::JsonInputStream& is,
                                               ZurReader::StackStream<char>& os) {
    for (;;) {
        const std::size_t available = is.buffered();
        const std::size_t run = zur::plainStringRun(is.here(), available);
        if (run > 0) {
            std::memcpy(os.Push(static_cast<SizeType>(run)), is.here(), run);
            is.skip(run);
        }
        if (run < available || available == 0) {
            return;
        }
    }
}

// Nearly every string of a download is a name or a short text without escapes that ends in the
// block it begins in: it is handed on where it stands, not copied. The rest take RapidJSON's
// own way, through its stack.
template <>
template <>
void ZurReader::ParseString<kZurParseFlags>(zur::JsonInputStream& is, zur::FeatureHandler& handler,
                                            bool isKey) {
    is.Take(); // the opening quote
    const char* const text = is.here();
    const std::size_t available = is.buffered();
    const std::size_t run = zur::plainStringRun(text, available);
    bool success = false;
    if (run < available && text[run] == '"') {
        const auto length = static_cast<SizeType>(run);
        success = isKey ? handler.Key(text, length, false) : handler.String(text, length, false);
        is.skip(run + 1); // the closing quote with it; the block may go now
    } else {
        StackStream<char> stackStream(stack_);
        ParseStringToStream<kZurParseFlags, UTF8<>, UTF8<>>(is, stackStream);
        if (HasParseError()) {
            return;
        }
        const auto length = static_cast<SizeType>(stackStream.Length()) - 1;
        const char* const str = stackStream.Pop();
        success = isKey ? handler.Key(str, length, true) : handler.String(str, length, true);
    }
    if (!success) {
        SetParseError(kParseErrorTermination, is.Tell());
    }
}

} // namespace rapidjson

namespace zur {

namespace {

// A block's run of features: from where the first seems to begin, one after another, each as
// the exact parse would take it between two features of a features array.
void parseRun(FeatureRun& run) {
    const std::size_t first = guessFeatureStart(run.span(), run.size);
    if (first == FeatureRun::kNone) {
        return;
    }
    if (run.memory != nullptr) {
        run.prepared.emplace(*run.memory);
    }
    JsonInputStream stream(run.span());
    stream.jumpTo(first, 0);
    FeatureHandler handler(stream, run, nullptr, true);
    handler.beginFeatures();
    rapidjson::Reader reader;
    run.first = first;
    run.stop = first;
    for (;;) {
        const std::size_t taken = run.count();
        bool goesOn = !reader.Parse<rapidjson::kZurParseFlags>(stream, handler).IsError();
        if (goesOn) {
            stream.skipBlanks();
            goesOn = stream.Peek() == ',';
        }
        if (goesOn) {
            stream.Take();
            stream.skipBlanks();
            goesOn = stream.Peek() == '{' && !stream.atEnd();
        }
        if (!goesOn) {
            // The feature begun at run.stop is left to the exact parse.
            run.keepFirst(taken);
            return;
        }
        run.stop = stream.Tell();
        run.lineEnds = stream.lineAt(run.stop) - 1;
        if (run.stop >= run.size) {
            return;
        }
    }
}

// The documents of the stream, one after another; with `runs`, taking the runs' features.
Status readDocuments(JsonInputStream& stream, ServiceReadingSink& collector, FeatureBlocks* runs) {
    if (stream.Peek() == '\xEF') {
        // A UTF-8 byte-order mark is no part of the text.
        for (const char mark : {'\xEF', '\xBB', '\xBF'}) {
            if (stream.Peek() != mark) {
                break;
            }
            stream.Take();
        }
    }
    FeatureHandler handler(stream, collector, runs);
    rapidjson::Reader reader;
    for (;;) {
        stream.skipBlanks();
        if (stream.Peek() == '\0') {
            if (stream.atEnd()) {
                break;
            }
            return typeMismatch(stream.lineAt(stream.Tell()),
                                "invalid JSON: a NUL byte between documents");
        }
        handler.beginDocument(stream.lineAt(stream.Tell()));
        const rapidjson::ParseResult parsed =
            reader.Parse<rapidjson::kZurParseFlags>(stream, handler);
        if (stream.readFailure()) {
            return *stream.readFailure();
        }
        if (handler.failure()) {
            return *handler.failure();
        }
        if (parsed.IsError()) {
            return typeMismatch(stream.lineAt(parsed.Offset()),
                                std::string("invalid JSON: ") +
                                    rapidjson::GetParseError_En(parsed.Code()));
        }
        if (Status whole = handler.endDocument(); !whole) {
            return whole;
        }
    }
    if (stream.readFailure()) {
        return *stream.readFailure();
    }
    collector.sourceEnded(stream.lineAt(stream.Tell()) + 1);
    return {};
}

} // namespace

Status readGeoJson(ByteSource& source, ServiceReadingSink& collector) {
    return readGeoJson(source, collector, GeoJsonSplit{});
}

Status readGeoJson(ByteSource& source, ServiceReadingSink& collector, const GeoJsonSplit& split) {
    // Below some megabytes the threads' start and the blocks' own work cost what they win.
    constexpr std::uint64_t kWorthBlocks = std::uint64_t{16} << 20;
    const std::optional<std::uint64_t> size = source.sizeHint();
    if (!FeatureBlocks::worthThreads(split) ||
        (split.threads == 0 && size && *size < kWorthBlocks)) {
        JsonInputStream stream(source);
        return readDocuments(stream, collector, nullptr);
    }
    SharedKeptMemory* const memory = collector.preparedMemory();
    FeatureBlocks blocks(source, split, [memory](FeatureRun& run) {
        run.memory = memory;
        parseRun(run);
    });
    JsonInputStream stream(blocks);
    return readDocuments(stream, collector, blocks.hasRuns() ? &blocks : nullptr);
}

} // namespace zur
