// Choosing the source and naming the output: the handlers with scripted answers, no Qt.

#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/file_check.h"
#include "ui/input_file_chooser.h"
#include "ui/output_file_naming.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zur {
namespace {

using testing::ScratchFolder;
using testing::writeFile;

const char* const kNamePrompt =
    "Please enter an output file name. The program will add a '.txt' suffix to your entry.";
const char* const kInvalidName = "You have entered an invalid name do you want to try again?";
const char* const kOverwrite =
    "The filename You have entered already exists do you want to overwrite this file?";

class SelectionTest : public ::testing::Test {
protected:
    void specifyInput() { SpecifyInputFile(state, view, ui); }
    // The state after site.rdb in the scratch folder was chosen.
    void haveSource() {
        state.strInputTitle = "site.rdb";
        state.strFolder = folder.root().string() + "/";
        state.strInputFile = folder.path("site.rdb");
    }
    void specifyOutput() { SpecifyOutputFile(state, view, ui); }

    ScratchFolder folder;
    ScriptedUiServices ui;
    ScriptedWindowView view;
    WindowState state;
};

TEST_F(SelectionTest, ChoosingAFileSetsTitleFolderAndPath) {
    writeFile(folder.path("site.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("site.rdb"))};
    specifyInput();
    EXPECT_EQ(state.strInputTitle, "site.rdb");
    EXPECT_EQ(state.strFolder, folder.root().string() + "/");
    EXPECT_EQ(state.strInputFile, folder.path("site.rdb"));
    EXPECT_EQ(view.inputFile, folder.path("site.rdb"));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.dialog.shown.size(), 1u);
    const FileDialogSettings& s = ui.dialog.shown[0];
    EXPECT_EQ(s.title, "Get ZUR File");
    EXPECT_EQ(s.filter, "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|Data Files (*.dat)|*.dat|"
                        "RDB Data Files (*.rdb)|*.rdb");
    EXPECT_EQ(s.filterIndex, 1);
    EXPECT_TRUE(s.cancelError);
    EXPECT_EQ(s.fileName, "StationNumberDate.rdb");
    EXPECT_EQ(s.initDir, "");
}

TEST_F(SelectionTest, CancelSaysTryAgainAndLeavesThePaths) {
    state.strInputFile = "/earlier/file.rdb";
    ui.dialog.answers = {DialogAnswer::cancel()};
    specifyInput();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Error specifying file. Try Again");
    EXPECT_EQ(ui.messages[0].title, "Exit Sub:");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Critical);
    EXPECT_EQ(state.strInputFile, "/earlier/file.rdb");
    EXPECT_EQ(view.inputFile, "");
}

TEST_F(SelectionTest, ANameThatDoesNotExistIsAskedForAgain) {
    writeFile(folder.path("first.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("first.rdb"))};
    specifyInput();
    ui.dialog.answers = {DialogAnswer::choose(folder.path("typo.rdb")), DialogAnswer::cancel()};
    specifyInput();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].prompt, "Error: Station-List File: \r\ntypo.rdb\r\nDoes Not Exist.");
    EXPECT_EQ(ui.messages[0].title, "Error!");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Warning);
    EXPECT_EQ(ui.messages[1].prompt, "Error specifying file. Try Again");
    ASSERT_EQ(ui.dialog.shown.size(), 3u);
    EXPECT_EQ(ui.dialog.shown[2].fileName, "StationNumberDate.rdb");
    EXPECT_EQ(ui.dialog.shown[2].initDir, folder.root().string() + "/"); // kept from before
    EXPECT_EQ(state.strInputTitle, "");
    EXPECT_EQ(state.strFolder, "");
    EXPECT_EQ(state.strInputFile, folder.path("first.rdb"));
}

TEST_F(SelectionTest, ASecondUseOpensInTheFolderOfTheFirstChoice) {
    writeFile(folder.path("a.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("a.rdb")),
                         DialogAnswer::choose(folder.path("a.rdb"))};
    specifyInput();
    specifyInput();
    EXPECT_EQ(ui.dialog.shown[1].initDir, folder.root().string() + "/");
}

TEST(FolderOfChoiceTest, IsThePathLessTheNameAndEndsInASlash) {
    EXPECT_EQ(folderOfChoice("/data/site.rdb", "site.rdb"), "/data/");
    EXPECT_EQ(folderOfChoice("/x.rdb", "x.rdb"), "/");
    EXPECT_EQ(folderOfChoice("/data/a b.rdb", "a b.rdb"), "/data/");
}

TEST_F(SelectionTest, AFolderIsNoFileAndAnOutputAtTheRootIsNotDoubledSlash) {
    ui.dialog.answers = {DialogAnswer::choose(folder.root().string()), DialogAnswer::cancel()};
    specifyInput();
    EXPECT_EQ(ui.messages[0].title, "Error!");
    state.strInputTitle = "x.rdb";
    state.strFolder = "/";
    ui.inputAnswers = {"out"};
    specifyOutput();
    EXPECT_EQ(state.strOutputFile, "/out.txt");
}

TEST_F(SelectionTest, HiddenFilesCountAndWildcardsDoNot) {
    writeFile(folder.path(".hidden.rdb"), "x");
    EXPECT_TRUE(bnCheckFile(folder.path(".hidden.rdb")));
    EXPECT_FALSE(bnCheckFile(folder.path("*.rdb")));
    EXPECT_FALSE(bnCheckFile(folder.root().string()));
    EXPECT_FALSE(bnCheckFile(""));
}

TEST(TxtSuffixTest, CompletesTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"result", "result.txt"},
        {"result.TXT", "result.txt"},
        {"result.Txt", "result.Txt.txt"},
        {"result.txt", "result.txt"},
        {"ab", "ab.txt"},
        {".txt", ".txt.txt"},
        {"a.TXT", "a.txt"},
        {"sub/result", "sub/result.txt"},
    };
    for (const auto& [name, want] : cases) {
        EXPECT_EQ(completeTxtSuffix(name), want) << name;
    }
}

TEST_F(SelectionTest, AcceptingTheDefaultNamesTheOutputBesideTheSource) {
    state.strInputTitle = "site.rdb";
    state.strFolder = folder.root().string() + "/";
    ui.inputAnswers = {"site.rdb.Out.txt"};
    specifyOutput();
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, kNamePrompt);
    EXPECT_EQ(ui.inputs[0].title, "Specify Output Filename");
    EXPECT_EQ(ui.inputs[0].defaultText, "site.rdb.Out.txt");
    EXPECT_EQ(state.strOutputName, "site.rdb.Out.txt");
    EXPECT_EQ(state.strOutputFile, folder.path("site.rdb.Out.txt"));
    EXPECT_EQ(view.outputFile, folder.path("site.rdb.Out.txt"));
    EXPECT_TRUE(view.convertEnabled);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SelectionTest, WithNoSourceTheOutputCannotBeNamed) {
    // Nothing chosen yet, and a retry of step 1 cancelled after an earlier choice.
    for (const bool earlierChoice : {false, true}) {
        ScriptedUiServices local;
        ScriptedWindowView localView;
        WindowState localState;
        if (earlierChoice) {
            localState.strInputFile = "/data/site.rdb";
            localState.strOutputFile = "/data/site.rdb.Out.txt";
            localView.outputFile = localState.strOutputFile;
        }
        SpecifyOutputFile(localState, localView, local);
        ASSERT_EQ(local.messages.size(), 1u);
        EXPECT_EQ(local.messages[0].prompt, "Please specify the input file first.");
        EXPECT_EQ(local.messages[0].title, "Specify Output Filename");
        EXPECT_EQ(local.messages[0].style, MessageStyle::Information);
        EXPECT_TRUE(local.inputs.empty());
        EXPECT_EQ(localState.strOutputFile, earlierChoice ? "/data/site.rdb.Out.txt" : "");
        EXPECT_EQ(localView.outputFile, localState.strOutputFile);
        EXPECT_FALSE(localView.convertEnabled);
    }
}

TEST_F(SelectionTest, TooShortANameIsQuestionedAndNoEndsTheHandler) {
    for (const char* answer : {"", "x", "   "}) {
        ScriptedUiServices local;
        ScriptedWindowView localView;
        WindowState localState;
        localState.strInputTitle = "site.rdb";
        localState.strFolder = "/data/";
        local.inputAnswers = {answer};
        local.messageAnswers = {Answer::No};
        SpecifyOutputFile(localState, localView, local);
        ASSERT_EQ(local.messages.size(), 1u) << answer;
        EXPECT_EQ(local.messages[0].prompt, kInvalidName);
        EXPECT_EQ(local.messages[0].title, "Error:");
        EXPECT_EQ(local.messages[0].style, MessageStyle::YesNo);
        EXPECT_EQ(localState.strOutputFile, "");
        EXPECT_FALSE(localView.convertEnabled);
    }
}

TEST_F(SelectionTest, YesToTheInvalidNameQuestionAsksAgain) {
    haveSource();
    ui.inputAnswers = {"x", "good"};
    ui.messageAnswers = {Answer::Yes};
    specifyOutput();
    EXPECT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(state.strOutputName, "good.txt");
}

TEST_F(SelectionTest, AnExistingFileAtEitherPathIsQuestionedAndNoAsksAgainWithTheDefault) {
    state.strInputTitle = "site.rdb";
    state.strFolder = folder.root().string() + "/";
    writeFile(folder.path("taken.txt"), "keep");
    writeFile(folder.path("dated.txtDate.txt"), "keep");
    ui.inputAnswers = {"taken", "dated", "fresh"};
    ui.messageAnswers = {Answer::No, Answer::No};
    specifyOutput();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].prompt, kOverwrite);
    EXPECT_EQ(ui.messages[0].title, "Error:");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::YesNo);
    ASSERT_EQ(ui.inputs.size(), 3u);
    EXPECT_EQ(ui.inputs[1].defaultText, "site.rdb.Out.txt");
    EXPECT_EQ(state.strOutputFile, folder.path("fresh.txt"));
}

TEST_F(SelectionTest, YesToOverwriteEnablesConvert) {
    haveSource();
    writeFile(folder.path(".hidden.txt"), "keep");
    ui.inputAnswers = {".hidden.txt"};
    ui.messageAnswers = {Answer::Yes};
    specifyOutput();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(view.convertEnabled);
}

TEST_F(SelectionTest, ANameWithAFolderIsJoinedToTheSourceFolder) {
    haveSource();
    state.strFolder = "  " + folder.root().string() + "/  ";
    ui.inputAnswers = {"sub/result"};
    specifyOutput();
    EXPECT_EQ(state.strFolder, folder.root().string() + "/");
    EXPECT_EQ(state.strOutputFile, folder.path("sub/result.txt"));
}

TEST_F(SelectionTest, ARefusedNameNeverBecomesTheOutput) {
    haveSource();
    writeFile(folder.path("kept.txt"), "keep");
    // An earlier output, accepted; then an existing name refused and the box cancelled.
    ui.inputAnswers = {"first"};
    specifyOutput();
    ASSERT_EQ(state.strOutputFile, folder.path("first.txt"));
    ui.inputAnswers = {"kept", ""};
    ui.messageAnswers = {Answer::No, Answer::No};
    specifyOutput();
    EXPECT_EQ(state.strOutputFile, folder.path("first.txt"));
    EXPECT_EQ(view.outputFile, folder.path("first.txt"));
    EXPECT_TRUE(view.convertEnabled);
    // With no earlier output, Convert stays disabled.
    ScriptedUiServices local;
    ScriptedWindowView localView;
    WindowState localState = state;
    localState.strOutputFile.clear();
    local.inputAnswers = {"kept", ""};
    local.messageAnswers = {Answer::No, Answer::No};
    SpecifyOutputFile(localState, localView, local);
    EXPECT_EQ(localState.strOutputFile, "");
    EXPECT_EQ(localView.outputFile, "");
    EXPECT_FALSE(localView.convertEnabled);
    EXPECT_EQ(testing::readFile(folder.path("kept.txt")), "keep");
}

TEST_F(SelectionTest, ANewSourceClearsTheOutputAndTheFiguresAndTheSameOneChangesNothing) {
    writeFile(folder.path("b.rdb"), "x");
    std::filesystem::create_directory(folder.path("other"));
    writeFile(folder.path("other/c.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("b.rdb"))};
    specifyInput();
    ui.inputAnswers = {"b.rdb.Out.txt"};
    specifyOutput();
    view.showFigure(Figure::MaximumFlow, "66.4");
    // The same source again: everything stays.
    ui.dialog.answers = {DialogAnswer::choose(folder.path("b.rdb"))};
    specifyInput();
    EXPECT_EQ(state.strOutputFile, folder.path("b.rdb.Out.txt"));
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "66.4");
    EXPECT_TRUE(view.convertEnabled);
    // Another source: no output, no figures, no Convert until an output is named again.
    ui.dialog.answers = {DialogAnswer::choose(folder.path("other/c.rdb"))};
    specifyInput();
    EXPECT_EQ(state.strInputFile, folder.path("other/c.rdb"));
    EXPECT_EQ(state.strOutputFile, "");
    EXPECT_EQ(view.outputFile, "");
    for (const FigureSpec& figure : kFigures) {
        EXPECT_EQ(view.figure(figure.id), "") << figure.label;
    }
    EXPECT_FALSE(view.convertEnabled);
}

TEST_F(SelectionTest, DroppingOneFileChoosesItAndAnythingElseIsRefused) {
    writeFile(folder.path("d.rdb"), "x");
    writeFile(folder.path("e.rdb"), "x");
    struct Drop {
        std::vector<std::string> files;
        bool onlyLocal;
    };
    for (const Drop& refused : {Drop{{folder.path("d.rdb"), folder.path("e.rdb")}, true},
                                Drop{{folder.root().string()}, true},
                                Drop{{folder.path("d.rdb")}, false}, Drop{{}, true}}) {
        ScriptedUiServices local;
        ScriptedWindowView localView;
        WindowState localState;
        DropFiles(localState, localView, local, refused.files, refused.onlyLocal);
        ASSERT_EQ(local.messages.size(), 1u);
        EXPECT_EQ(local.messages[0].prompt, "Please drop one file.");
        EXPECT_EQ(local.messages[0].style, MessageStyle::Information);
        EXPECT_EQ(localState.strInputFile, "");
        EXPECT_EQ(localView.inputFile, "");
    }
    haveSource();
    state.strOutputFile = folder.path("site.rdb.Out.txt");
    view.convertEnabled = true;
    DropFiles(state, view, ui, {folder.path("d.rdb")}, true);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(state.strInputTitle, "d.rdb");
    EXPECT_EQ(state.strFolder, folder.root().string() + "/");
    EXPECT_EQ(state.strInputFile, folder.path("d.rdb"));
    EXPECT_EQ(view.inputFile, folder.path("d.rdb"));
    EXPECT_EQ(state.strOutputFile, "") << "a new source clears the old output";
    EXPECT_FALSE(view.convertEnabled);
}

} // namespace
} // namespace zur
