// SPDX-License-Identifier: Apache-2.0
#include "plot/hydrograph_bytes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zur {

namespace {

// Every field, once. The structured bindings must name every member: a member added to one of
// these types and not here does not compile.
template <class Point, class Visit>
void eachField(Point& point,
               Visit& visit) requires std::is_same_v<std::remove_const_t<Point>, PlotPoint> {
    // The binding refers to the point's own members, so Writer reads them and Reader fills them
    // through the same visits.
    auto& [seconds, flow] = point;
    visit(seconds);
    visit(flow);
}

template <class Line, class Visit>
void eachField(Line& line,
               Visit& visit) requires std::is_same_v<std::remove_const_t<Line>, PlotLine> {
    // The segments, a list of lists of points, go through the visitor's list branch and come back
    // here for each point.
    auto& [station, name, segments] = line;
    visit(station);
    visit(name);
    visit(segments);
}

template <class Lines, class Visit>
void eachField(Lines& lines,
               Visit& visit) requires std::is_same_v<std::remove_const_t<Lines>, HydrographLines> {
    // The order of the visits below is the order of the bytes, so both sides must keep it alike.
    auto& [plotLines, title, flowTitle, firstSeconds, lastSeconds, hasSkip, skipStart, skipEnd,
           skipStartText, skipEndText, minimum, maximum, minimumText, maximumText, allFlowsPositive,
           greyStations] = lines;
    visit(plotLines);
    visit(title);
    visit(flowTitle);
    visit(firstSeconds);
    visit(lastSeconds);
    visit(hasSkip);
    visit(skipStart);
    visit(skipEnd);
    visit(skipStartText);
    visit(skipEndText);
    visit(minimum);
    visit(maximum);
    visit(minimumText);
    visit(maximumText);
    visit(allFlowsPositive);
    visit(greyStations);
}

// Arithmetic values, bool included, go as their raw bytes with no size before them.
template <class T> constexpr bool kPlain = std::is_arithmetic_v<T>;

// Numbers in this machine's own order: both sides are of one build on one machine.
struct Writer {
    std::string& out;

    template <class T> void operator()(const T& value) {
        if constexpr (kPlain<T>) {
            // A double takes its eight bytes here; the byte order is the machine's own.
            out.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            (*this)(static_cast<std::uint64_t>(value.size()));
            // A string is its length as an eight-byte count, then its bytes: "abc" takes 8 + 3 =
            // 11 bytes.
            out += value;
        } else if constexpr (requires {
                                 value.size();
                                 value.begin();
                             }) {
            (*this)(static_cast<std::uint64_t>(value.size()));
            // Any other container is its count, then each item written by this same visitor.
            for (const auto& item : value) {
                (*this)(item);
            }
        } else {
            // What is left is one of the summary's structs. A type with no eachField overload
            // fails to compile.
            eachField(value, *this);
        }
    }
};

struct Reader {
    std::string_view in;
    // Once set, every later take fails, so reading runs on harmlessly and the caller checks once
    // at the end.
    bool failed = false;

    bool take(void* to, std::size_t size) {
        if (failed || in.size() < size) {
            failed = true;
            return false;
        }
        std::memcpy(to, in.data(), size);
        in.remove_prefix(size);
        return true;
    }

    template <class T> void operator()(T& value) {
        if constexpr (kPlain<T>) {
            take(&value, sizeof value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            std::uint64_t size = 0;
            // A length past what is left fails here, instead of reading beyond the input.
            if (take(&size, sizeof size) && size <= in.size()) {
                value.assign(in.substr(0, static_cast<std::size_t>(size)));
                in.remove_prefix(static_cast<std::size_t>(size));
            } else {
                failed = true;
            }
        } else if constexpr (requires { value.resize(0); }) {
            std::uint64_t size = 0;
            // Each item takes a byte at least: a size past what is left is no list of ours.
            if (take(&size, sizeof size) && size <= in.size()) {
                // The items are made first and then filled in place, each by this same visitor.
                value.resize(static_cast<std::size_t>(size));
                for (auto& item : value) {
                    (*this)(item);
                }
            } else {
                failed = true;
            }
        } else {
            eachField(value, *this);
        }
    }
};

// Eight bytes that open every encoding. Input that does not begin with them is refused before any
// field is read.
constexpr char kMark[8] = {'Z', 'U', 'R', 'P', 'L', 'O', 'T', 1};

} // namespace

std::string linesToBytes(const HydrographLines& lines) {
    std::string out(kMark, sizeof kMark);
    Writer writer{out};
    writer(lines);
    return out;
}

std::optional<HydrographLines> linesFromBytes(std::string_view bytes) {
    // Input shorter than the mark gives a shorter view, which never equals it, so it is refused
    // here.
    if (bytes.substr(0, sizeof kMark) != std::string_view(kMark, sizeof kMark)) {
        return std::nullopt;
    }
    Reader reader{bytes.substr(sizeof kMark)};
    HydrographLines lines;
    reader(lines);
    // Bytes left over mean the input was not exactly one set of lines, so it is refused like a
    // truncated one.
    if (reader.failed || !reader.in.empty()) {
        return std::nullopt;
    }
    return lines;
}

} // namespace zur
