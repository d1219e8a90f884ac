// SPDX-License-Identifier: Apache-2.0
#pragma once
// Every prompt, title and dialog text the window's handlers show, in one place and worded
// exactly as the program has always worded them. "{}" stands for a part filled in when shown.

#include "conversion/output_files.h" // kNoOutputChosen
#include "ui/ui_services.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace zur {

struct UiText {
    std::string_view prompt;
    std::string_view title;
    MessageStyle style;
};

namespace texts {

// Choosing the source.
inline constexpr std::string_view kOpenTitle = "Get ZUR File";
inline constexpr std::string_view kOpenProposedName = "StationNumberDate.rdb";
/// Descriptions and patterns alternate, separated by bars; an entry's patterns by semicolons.
inline constexpr std::string_view kInputFilter =
    "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|Data Files (*.dat)|*.dat|RDB Data Files "
    "(*.rdb *.rdb.gz)|*.rdb;*.rdb.gz|CSV Files (*.csv)|*.csv;*.csv.gz|GeoJSON Files (*.json, "
    "*.geojson)|*.json;*.geojson;*.json.gz;*.geojson.gz";
inline constexpr UiText kNoSuchSource{"Error: Station-List File: \r\n{}\r\nDoes Not Exist.",
                                      "Error!", MessageStyle::Warning};
/// A folder or a device given or dropped, where the console program's words say what it is.
inline constexpr UiText kNotAFile{"{}", "Error!", MessageStyle::Warning};
inline constexpr UiText kSourceCancelled{"Error specifying file. Try Again",
                                         "Exit Sub:", MessageStyle::Critical};
inline constexpr UiText kDropFiles{"Please drop one or more files.", "Get ZUR File",
                                   MessageStyle::Information};

// Naming the output.
inline constexpr UiText kSourceFirst{"Please specify the input file first.",
                                     "Specify Output Filename", MessageStyle::Information};
inline constexpr UiText kOutputName{
    "Please enter an output file name. The program will add a '.txt' suffix to your entry.",
    "Specify Output Filename", MessageStyle::Information};
inline constexpr UiText kInvalidName{"You have entered an invalid name do you want to try again?",
                                     "Error:", MessageStyle::YesNo};
inline constexpr UiText kOverwrite{
    "The filename You have entered already exists do you want to overwrite this file?",
    "Error:", MessageStyle::YesNo};

// Converting.
inline constexpr UiText kChooseOutputs{kNoOutputChosen,
                                       "Please select output format:", MessageStyle::Critical};
inline constexpr UiText kConvertWithoutMissing{
    "{}\r\n\r\nConvert again, leaving out the readings that have no flow value?", "Error",
    MessageStyle::YesNo};
inline constexpr UiText kRunFailed{"{}", "Error", MessageStyle::Critical};
/// Follows the error of a file without zones shown in standard time or UTC.
inline constexpr std::string_view kTimesAsWritten = "; choose Times as written to show them as "
                                                    "written";
inline constexpr UiText kRunWarning{"{}", "Convert File", MessageStyle::Information};
inline constexpr UiText kLeftOut{"{} {} without a flow value {} left out.", "Convert File",
                                 MessageStyle::Information};

// Saving the picture.
inline constexpr std::string_view kSavePictureTitle = "Save Picture As";
inline constexpr std::string_view kPictureFilter =
    "PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg";
inline constexpr std::string_view kPictureProposedName = "hydrograph.png";
inline constexpr UiText kPictureKind{"Please name a .png or .svg file.", "Save Picture As",
                                     MessageStyle::Warning};
inline constexpr UiText kPictureFailed{"{}", "Save Picture As", MessageStyle::Critical};

} // namespace texts

/// `text` with each "{}" replaced by the next of `parts`.
std::string fillText(std::string_view text, std::initializer_list<std::string_view> parts);

/// Shows `text` as a message box; a question's Enter presses `defaultButton`.
inline Answer tell(UiServices& ui, const UiText& text,
                   std::initializer_list<std::string_view> parts = {},
                   Answer defaultButton = Answer::Yes) {
    return ui.showMessage(fillText(text.prompt, parts), text.style, std::string(text.title),
                          defaultButton);
}

} // namespace zur
