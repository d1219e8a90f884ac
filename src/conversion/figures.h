// SPDX-License-Identifier: Apache-2.0
#pragma once
// The seven figures of a record, listed once: every front that shows them (the window's boxes
// and their captions, the console report, the batch table) takes their order, labels and columns
// from here.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zur {

enum class Figure {
    LongestSkip,    // days, as number text
    SkipStart,      // "MM/DD/YYYY HH:MM", empty while no gap was positive
    SkipEnd,        // likewise
    SmallestChange, // empty while no change was positive
    LargestChange,
    MinimumFlow,
    MaximumFlow,
};

struct FigureSpec {
    Figure id;
    std::string_view label;       // the console report's, before ": "
    std::string_view batchColumn; // the batch table's header
    /// The tooltip of the window's box: what the figure means and its unit (the skip boxes
    /// have no captions, so it names them first).
    std::string_view windowTip;
    /// The label beside the window's box; empty for the two skip boxes, which have none.
    std::string_view windowCaption;
};

/// In the order every front shows them.
inline constexpr FigureSpec kFigures[] = {
    {Figure::LongestSkip, "Longest Skip in Record", "longest_skip",
     "The longest time between two consecutive readings, in days", "Longest Skip in Record"},
    {Figure::SkipStart, "Skip Start", "skip_start",
     "Skip start: the reading before the longest skip", ""},
    {Figure::SkipEnd, "Skip End", "skip_end", "Skip end: the reading after the longest skip", ""},
    {Figure::SmallestChange, "Smallest Change in Flow", "smallest_change",
     "The smallest change in flow above 0 between consecutive readings, in the flow's unit; "
     "empty when the flow never changes",
     "Smallest Change in Flow:"},
    {Figure::LargestChange, "Largest Change in Flow", "largest_change",
     "The largest change in flow between consecutive readings, in the flow's unit",
     "Largest Change in Flow:"},
    {Figure::MinimumFlow, "Min Flow", "min_flow", "The smallest flow, in the flow's unit",
     "Min Flow:"},
    {Figure::MaximumFlow, "Max Flow", "max_flow", "The largest flow, in the flow's unit",
     "Max Flow:"},
};

inline constexpr std::size_t kFigureCount = std::size(kFigures);

/// Where `figure` stands in kFigures.
constexpr std::size_t figureIndex(Figure figure) {
    for (std::size_t i = 0; i < kFigureCount; ++i) {
        if (kFigures[i].id == figure) {
            return i;
        }
    }
    return kFigureCount;
}

constexpr const FigureSpec& figureSpec(Figure figure) {
    return kFigures[figureIndex(figure)];
}

/// The figures' texts as every front shows them, in kFigures' order.
struct FigureTexts {
    std::array<std::string, kFigureCount> texts;

    std::string& operator[](Figure figure) { return texts[figureIndex(figure)]; }
    const std::string& operator[](Figure figure) const { return texts[figureIndex(figure)]; }
    bool operator==(const FigureTexts&) const = default;
};

} // namespace zur
