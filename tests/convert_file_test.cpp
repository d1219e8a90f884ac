// Convert from the window: figures in their boxes, files written, errors shown and survived.

#include "runtime/scripted_ui_services.h"
#include "test_support.h"
#include "window/frm_convert.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace zur {
namespace {

using testing::dataPath;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

const char* const kFigureBoxes[] = {"tbSkip",           "tbStart",   "tbEnd",    "tbSmallQChange",
                                    "tbLargestQChange", "tbMinFlow", "tbMaxFlow"};

class ConvertFileTest : public ::testing::Test {
protected:
    std::string box(const char* name) {
        return window.findChild<QLineEdit*>(name)->text().toStdString();
    }
    void tick(const char* name, bool on) { window.findChild<QCheckBox*>(name)->setChecked(on); }
    void chooseExample() {
        ui.dialog.answers = {DialogAnswer::choose(dataPath("example.rdb"))};
        window.cmdSpecifyInput_Click();
        state.strFolder = folder.root().string() + "/";
        ui.inputAnswers = {"example.rdb.Out.txt"};
        window.cmdSpecifyOutput_Click();
    }
    void convert() { window.findChild<QPushButton*>("cmdConvertFile")->click(); }

    ScratchFolder folder;
    ScriptedUiServices ui;
    frmConvert window{ui};
    WindowState& state = window.state();
};

TEST_F(ConvertFileTest, ShowsTheSevenFiguresAndWritesTheTickedFiles) {
    chooseExample();
    tick("cbVaskFile", true);
    convert();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(box("tbSkip"), "4.52083333333333");
    EXPECT_EQ(box("tbStart"), "05/20/2011 08:30");
    EXPECT_EQ(box("tbEnd"), "05/24/2011 21:00");
    EXPECT_EQ(box("tbSmallQChange"), "0.0999999999999943");
    EXPECT_EQ(box("tbLargestQChange"), "1.1");
    EXPECT_EQ(box("tbMinFlow"), "41");
    EXPECT_EQ(box("tbMaxFlow"), "66.4");
    EXPECT_EQ(state.lngRecordCount, 384);
    EXPECT_EQ(ui.pointers, (std::vector<int>{11, 0}));
    EXPECT_EQ(readFile(folder.path("example.rdb.Out.txt")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("example.rdb.Out.txtDate.txt")),
              readFile(dataPath("example.date.txt")));
}

TEST_F(ConvertFileTest, ByDefaultOnlyTheDateFileIsWritten) {
    chooseExample();
    convert();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"example.rdb.Out.txtDate.txt"});
}

TEST_F(ConvertFileTest, WithBothBoxesClearOnlyTheMessageShows) {
    chooseExample();
    tick("cbDateFile", false);
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "The VASK file and/or Date file option(s) must be selected");
    EXPECT_EQ(ui.messages[0].title, "Please select output format:");
    EXPECT_EQ(ui.messages[0].style, 16);
    EXPECT_TRUE(ui.pointers.empty());
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(ConvertFileTest, AFailedRunIsShownAndTheWindowCarriesOn) {
    chooseExample();
    convert();
    ASSERT_EQ(box("tbMinFlow"), "41");
    const WindowState before = state;
    writeFile(folder.path("bad.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\tIce\r\n");
    state.strInputFile = folder.path("bad.rdb");
    const std::string dateFile = readFile(folder.path("example.rdb.Out.txtDate.txt"));
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt,
              "Error 13: Type mismatch: line 3: flow value 'Ice' is not a number");
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].style, 16);
    for (const char* name : kFigureBoxes) {
        EXPECT_EQ(box(name), "") << name;
    }
    EXPECT_EQ(ui.pointers.back(), 0);
    EXPECT_EQ(state.lngRecordCount, before.lngRecordCount);
    EXPECT_EQ(state.strOutputFile, before.strOutputFile);
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdConvertFile")->isEnabled());
    EXPECT_EQ(readFile(folder.path("example.rdb.Out.txtDate.txt")), dateFile);
}

TEST_F(ConvertFileTest, ConvertBeforeAnySourceWasChosenIsAnErrorNotAnEnd) {
    ui.inputAnswers = {"result"};
    state.strFolder = folder.root().string() + "/";
    window.cmdSpecifyOutput_Click();
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Error 53: File not found: no source file was given");
    EXPECT_TRUE(folder.names().empty());
}

} // namespace
} // namespace zur
