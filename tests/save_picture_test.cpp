// SPDX-License-Identifier: Apache-2.0
// Save Picture As without a window: which file is asked for and where, which are refused, and
// what is written, the front's drawing scripted.

#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/save_picture.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace zur {
namespace {

struct SaveCase {
    const char* name;
    std::string answer;  // the file named in the dialog, in the scratch folder; "" Cancel
    std::string drawn;   // what the front draws ("" when it cannot)
    std::string message; // the message shown, "" for none ("*" the folder's path)
    std::optional<PictureFormat> asked; // the format the front was asked to draw
    bool written;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class SavePictureTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavePictureTest, AsksInTheSourcesFolderAndWritesOrSaysWhyNot) {
    const SaveCase& c = GetParam();
    testing::ScratchFolder folder;
    testing::writeFile(folder.path("site.rdb"), "source");
    testing::writeFile(folder.path("site.csv"), "joined");
    testing::writeFile(folder.path("out.txt"), "vask");
    // A record of two sources: neither may be replaced.
    const Selection drawn{{folder.path("site.rdb"), folder.path("site.csv")},
                          folder.path("out.txt")};
    ScriptedUiServices ui;
    const std::string path = c.answer.empty() ? "" : folder.path(c.answer);
    ui.saveAnswers = {path};
    std::optional<PictureFormat> asked;
    const bool saved = savePictureAs(ui, drawn, [&](PictureFormat format) {
        asked = format;
        return c.drawn;
    });
    ASSERT_EQ(ui.saves.size(), 1u);
    EXPECT_EQ(ui.saves[0].prompt, "Save Picture As");
    EXPECT_EQ(ui.saves[0].defaultText, folder.path("hydrograph.png"));
    EXPECT_EQ(saved, c.written);
    EXPECT_EQ(asked, c.asked);
    if (c.message.empty()) {
        EXPECT_TRUE(ui.messages.empty());
    } else {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Save Picture As");
        std::string expected = c.message;
        for (std::size_t at; (at = expected.find("{path}")) != std::string::npos;) {
            expected.replace(at, 6, path);
        }
        EXPECT_EQ(ui.messages[0].prompt, expected);
    }
    if (c.written) {
        EXPECT_EQ(testing::readFile(path), c.drawn);
    }
    EXPECT_EQ(testing::readFile(folder.path("site.rdb")), "source");
    EXPECT_EQ(testing::readFile(folder.path("site.csv")), "joined");
    EXPECT_EQ(testing::readFile(folder.path("out.txt")), "vask");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavePictureTest,
    ::testing::Values(
        SaveCase{"Png", "h.png", "PNG bytes", "", PictureFormat::Png, true},
        SaveCase{"SvgInEitherCase", "h.SVG", "<svg/>", "", PictureFormat::Svg, true},
        SaveCase{"Cancelled", "", "x", "", std::nullopt, false},
        SaveCase{"AnotherKind", "h.jpg", "x", "Please name a .png or .svg file.", std::nullopt,
                 false},
        SaveCase{"TheSource", "site.rdb", "x",
                 "Error 75: Path/File access error: '{path}' is the same file as the source "
                 "'{path}'; nothing written",
                 std::nullopt, false},
        SaveCase{"TheSecondSource", "site.csv", "x",
                 "Error 75: Path/File access error: '{path}' is the same file as the source "
                 "'{path}'; nothing written",
                 std::nullopt, false},
        SaveCase{"TheVaskFile", "out.txt", "x",
                 "Error 75: Path/File access error: '{path}' is the same file as the VASK input "
                 "file '{path}'; nothing written",
                 std::nullopt, false},
        SaveCase{"NotDrawn", "h.png", "",
                 "Error 75: Path/File access error: '{path}': cannot be drawn", PictureFormat::Png,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zur
