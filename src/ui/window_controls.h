// SPDX-License-Identifier: Apache-2.0
#pragma once
// The window's controls as one table: the names a person or a test meets them by, their kinds,
// captions and places, and the order Tab walks them in. Every front's window is made from it
// and the tests check the real controls against it. A figure's caption is the figure table's.

#include "conversion/figures.h"

#include <optional>
#include <string_view>

namespace zur {

// Placeholders of our own: the program names no real archive or person.
inline constexpr const char* kArchiveAddress = "https://archive.example.org/zur/";
inline constexpr const char* kContactAddress = "zur-help@example.org";

// The window's client area, in twips, where the controls stand; the picture below them.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kClientWidth = 11832;
inline constexpr int kClientHeight = 6216;
inline constexpr int kClientLeft = 48;
inline constexpr int kClientTop = 480;
inline constexpr int kHydrographHeight = 4500; // 300 pixels at 96 dpi
// Below this a picture's axes and legend no longer fit; 100 pixels at 96 dpi.
inline constexpr int kHydrographMinimumHeight = 1500;

struct ControlSpec {
    const char* name;
    enum Kind { Label, TextBox, LockedTextBox, CheckBox, Button, DropDown } kind;
    std::string_view caption;          // none for the drop-down: its items are the times
                                       // choices of conversion/shown_times.h
    int left, top, width, height;      // twips
    std::optional<Figure> figure = {}; // the figure a box shows
    std::string_view tip = "";
};

// The window's controls in the order they are made: names, kinds, captions and places.
inline constexpr ControlSpec kControls[] = {
    {"Label1", ControlSpec::Label,
     "Program to convert Zurwick - ZUR files to Date files and VASK Input files V 1.0 May 2011",
     240, 120, 8892, 372},
    {"Label2", ControlSpec::Label, kContactAddress, 240, 600, 2052, 372},
    {"Label7", ControlSpec::Label, "Find ZUR files at: ", 2760, 600, 1332, 372},
    {"Text1", ControlSpec::LockedTextBox, kArchiveAddress, 4200, 600, 5052, 372},
    {"Label3", ControlSpec::Label, "Input File:", 120, 1080, 1212, 372},
    {"cmdSpecifyInput", ControlSpec::Button, "1. Specify Input File", 3480, 1080, 5892, 492},
    {"tbInputFile", ControlSpec::LockedTextBox, "", 120, 1680, 11532, 612},
    {"cmdSpecifyOutput", ControlSpec::Button, "2. Specify Output File", 3480, 2520, 5892, 492},
    {"Label4", ControlSpec::Label, "Output File:", 120, 2640, 1212, 372},
    {"tbOutputFile", ControlSpec::LockedTextBox, "", 120, 3120, 11532, 612},
    {"cbDateFile",
     ControlSpec::CheckBox,
     "Export Date File",
     5400,
     3960,
     2892,
     252,
     {},
     "Export date-flow data file"},
    {"cmdConvertFile", ControlSpec::Button, "3. Convert File", 8760, 3960, 2892, 612},
    {"Label6", ControlSpec::Label, figureSpec(Figure::SmallestChange).windowCaption, 120, 4080,
     2532, 492},
    {"tbSmallQChange", ControlSpec::TextBox, "", 2880, 4080, 1332, 492, Figure::SmallestChange},
    {"cbVaskFile", ControlSpec::CheckBox, "Export VASK Input File", 5400, 4320, 3012, 372},
    {"Label10", ControlSpec::Label, figureSpec(Figure::LargestChange).windowCaption, 120, 4800,
     2532, 492},
    {"tbLargestQChange", ControlSpec::TextBox, "", 2880, 4800, 1332, 492, Figure::LargestChange},
    {"Label8", ControlSpec::Label, figureSpec(Figure::MinimumFlow).windowCaption, 4440, 4800, 972,
     372},
    {"tbMinFlow", ControlSpec::TextBox, "", 5520, 4800, 1212, 492, Figure::MinimumFlow},
    {"Label9", ControlSpec::Label, figureSpec(Figure::MaximumFlow).windowCaption, 6960, 4800, 1092,
     492},
    {"tbMaxFlow", ControlSpec::TextBox, "", 8160, 4800, 1212, 492, Figure::MaximumFlow},
    {"Label5", ControlSpec::Label, figureSpec(Figure::LongestSkip).windowCaption, 120, 5400, 1812,
     492},
    {"tbSkip", ControlSpec::TextBox, "", 2160, 5520, 1812, 492, Figure::LongestSkip},
    {"tbStart", ControlSpec::TextBox, "", 4320, 5520, 1932, 492, Figure::SkipStart},
    {"tbEnd", ControlSpec::TextBox, "", 6480, 5520, 1932, 492, Figure::SkipEnd},
    {"cmdExit", ControlSpec::Button, "Exit", 9600, 5520, 2052, 492},
    // In the free space right of Max Flow, as wide as Exit below it.
    {"cbTimes",
     ControlSpec::DropDown,
     "",
     9600,
     4800,
     2052,
     372,
     {},
     "Times in the outputs and figures"},
};

inline constexpr const char* kFocusOrder[] = {
    "tbInputFile",    "cmdSpecifyInput",  "cmdSpecifyOutput",
    "tbOutputFile",   "cmdConvertFile",   "cmdExit",
    "tbSkip",         "tbStart",          "tbEnd",
    "tbSmallQChange", "cbDateFile",       "tbMinFlow",
    "tbMaxFlow",      "tbLargestQChange", "Text1",
    "cbVaskFile",     "cbTimes"};

} // namespace zur
