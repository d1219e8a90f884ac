// SPDX-License-Identifier: Apache-2.0
// Choosing the source and naming the output: the handlers with scripted answers, no Qt.

#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/file_check.h"
#include "ui/input_file_chooser.h"
#include "ui/output_file_naming.h"
#include "ui/ui_texts.h"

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
    void specifyInput() { selection = specifyInputFile(selection, view, ui); }
    // The selection after site.rdb in the scratch folder was chosen.
    void haveSource() { selection.sources = {folder.path("site.rdb")}; }
    void specifyOutput() { selection = specifyOutputFile(selection, view, ui); }

    // Each test gets a fresh scratch folder, so files written by one test are never seen by
    // another.
    ScratchFolder folder;
    ScriptedUiServices ui;
    ScriptedWindowView view;
    // Starts empty: no sources and no output, which is what `Selection{}` compares equal to in the
    // tests below.
    Selection selection;
};

// One scripted answer, naming a file that exists. The test checks the title and folder derived
// from the path, the path shown in the view, that no message was shown, and what the single dialog
// was asked.
TEST_F(SelectionTest, ChoosingAFileSetsTitleFolderAndPath) {
    writeFile(folder.path("site.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("site.rdb"))};
    specifyInput();
    EXPECT_EQ(selection.fileName(), "site.rdb");
    EXPECT_EQ(selection.folder(), folder.folderText());
    EXPECT_EQ(selection.sources, std::vector<std::string>{folder.path("site.rdb")});
    EXPECT_EQ(view.inputFile, folder.path("site.rdb"));
    EXPECT_TRUE(ui.messages.empty());
    // This is an ASSERT so that `shown[0]` is never read when no dialog was shown.
    ASSERT_EQ(ui.dialog.shown.size(), 1u);
    const OpenFileRequest& s = ui.dialog.shown[0];
    EXPECT_EQ(s.title, "Get ZUR File");
    EXPECT_EQ(s.filter, "All Files (*.*)|*.*|Text Files(*.txt)|*.txt|Data Files (*.dat)|*.dat|"
                        "RDB Data Files (*.rdb *.rdb.gz)|*.rdb;*.rdb.gz|CSV Files (*.csv)|*.csv;"
                        "*.csv.gz|GeoJSON Files (*.json, *.geojson)|*.json;*.geojson;*.json.gz;"
                        "*.geojson.gz");
    EXPECT_EQ(s.proposedName, "StationNumberDate.rdb");
    // The folder is empty because the selection starts with no source to take a folder from.
    EXPECT_EQ(s.folder, "");
}

// The view was never shown a path, so `inputFile` staying "" shows that Cancel leaves the view
// untouched as well as the sources.
TEST_F(SelectionTest, CancelSaysTryAgainAndLeavesThePaths) {
    selection.sources = {"/earlier/file.rdb"};
    ui.dialog.answers = {DialogAnswer::cancel()};
    specifyInput();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Error specifying file. Try Again");
    EXPECT_EQ(ui.messages[0].title, "Exit Sub:");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Critical);
    EXPECT_EQ(selection.sources, std::vector<std::string>{"/earlier/file.rdb"});
    EXPECT_EQ(view.inputFile, "");
}

// The first call chooses first.rdb without any message. The second call's script is a name that
// was never written and then Cancel. That yields the not-found warning and then the try-again
// message, which is why exactly two messages are counted.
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
    // Three dialogs in all: one in the first call, then two in the second, because the mistyped
    // name reopens the dialog before Cancel.
    ASSERT_EQ(ui.dialog.shown.size(), 3u);
    EXPECT_EQ(ui.dialog.shown[2].proposedName, "StationNumberDate.rdb");
    EXPECT_EQ(ui.dialog.shown[2].folder, folder.folderText()); // kept from before
    EXPECT_EQ(selection.sources, std::vector<std::string>{folder.path("first.rdb")});
}

// The source on the screen after a mistyped name and Cancel is still the one used: the output
// is named beside it, and no "choose a source first" is said with one shown.
TEST_F(SelectionTest, AfterAMistypedNameAndCancelTheShownSourceIsStillUsed) {
    // The three answers are used across both calls. The first call takes first.rdb, and the second
    // takes the mistyped name and then Cancel.
    writeFile(folder.path("first.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("first.rdb")),
                         DialogAnswer::choose(folder.path("typo.rdb")), DialogAnswer::cancel()};
    specifyInput();
    specifyInput();
    ASSERT_EQ(view.inputFile, folder.path("first.rdb"));
    // Clearing the messages lets the check below cover only what `specifyOutput` says.
    ui.messages.clear();
    // The answer equals the default offered, so the name is accepted with no question.
    ui.inputAnswers = {"first.rdb.Out.txt"};
    specifyOutput();
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].defaultText, "first.rdb.Out.txt");
    EXPECT_EQ(selection.output, folder.path("first.rdb.Out.txt"));
    EXPECT_TRUE(view.convertEnabled);
}

// Both calls choose the same file. Only the second dialog's starting folder is checked, and it
// must come from the first choice.
TEST_F(SelectionTest, ASecondUseOpensInTheFolderOfTheFirstChoice) {
    writeFile(folder.path("a.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("a.rdb")),
                         DialogAnswer::choose(folder.path("a.rdb"))};
    specifyInput();
    specifyInput();
    EXPECT_EQ(ui.dialog.shown[1].folder, folder.folderText());
}

// This needs no fixture: a `Selection` built from one source path must split it into a folder
// ending in its separator and a file name. An empty source yields empty results for both.
TEST(SelectionValueTest, FolderAndTitleComeFromTheSourcePath) {
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"/data/site.rdb", {"/data/", "site.rdb"}},
        {"/x.rdb", {"/", "x.rdb"}},
        {"/data/a b.rdb", {"/data/", "a b.rdb"}},
        {"", {"", ""}},
    };
    for (const auto& [source, want] : cases) {
        // The `Selection` is built from its sources and an empty output.
        const Selection selection{{source}, {}};
        EXPECT_EQ(selection.folder(), want.first) << source;
        EXPECT_EQ(selection.fileName(), want.second) << source;
    }
}

// Choosing the scratch root itself is refused with the "Error!" box, and then Cancel ends the
// dialog. With a source at the filesystem root, the folder is "/", and the name "out" must become
// "/out.txt" rather than gain a second slash.
TEST_F(SelectionTest, AFolderIsNoFileAndAnOutputAtTheRootIsNotDoubledSlash) {
    ui.dialog.answers = {DialogAnswer::choose(folder.root().string()), DialogAnswer::cancel()};
    specifyInput();
    EXPECT_EQ(ui.messages[0].title, "Error!");
    // This sets the source directly, bypassing the dialog, because the refused choice left no
    // source.
    selection.sources = {"/x.rdb"};
    ui.inputAnswers = {"out"};
    specifyOutput();
    EXPECT_EQ(selection.output, "/out.txt");
}

// `isExistingFile` counts a dot-file and refuses a literal `*` pattern, a folder and an empty
// path.
TEST_F(SelectionTest, HiddenFilesCountAndWildcardsDoNot) {
    writeFile(folder.path(".hidden.rdb"), "x");
    EXPECT_TRUE(isExistingFile(systemFileSystem(), folder.path(".hidden.rdb")));
    EXPECT_FALSE(isExistingFile(systemFileSystem(), folder.path("*.rdb")));
    EXPECT_FALSE(isExistingFile(systemFileSystem(), folder.root().string()));
    EXPECT_FALSE(isExistingFile(systemFileSystem(), ""));
}

// Per these cases, ".txt" is added unless the name already ends in ".txt" or ".TXT". An upper-case
// ".TXT" is lowered, while ".Txt" is not recognised and gains a second suffix. A name made only of
// ".txt" is also completed, and a relative folder is kept.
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

// `haveSource` gives site.rdb as the source, and the scripted answer equals the default. The
// output is therefore joined to the source's folder, shown in the view and enables Convert.
TEST_F(SelectionTest, AcceptingTheDefaultNamesTheOutputBesideTheSource) {
    haveSource();
    ui.inputAnswers = {"site.rdb.Out.txt"};
    specifyOutput();
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, kNamePrompt);
    EXPECT_EQ(ui.inputs[0].title, "Specify Output Filename");
    EXPECT_EQ(ui.inputs[0].defaultText, "site.rdb.Out.txt");
    EXPECT_EQ(selection.output, folder.path("site.rdb.Out.txt"));
    EXPECT_EQ(view.outputFile, folder.path("site.rdb.Out.txt"));
    EXPECT_TRUE(view.convertEnabled);
    EXPECT_TRUE(ui.messages.empty());
}

// Nothing in `ui` is scripted. With no source, the handler must say so before asking for a name,
// so no input box is shown and the selection comes back unchanged.
TEST_F(SelectionTest, WithNoSourceTheOutputCannotBeNamed) {
    specifyOutput();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Please specify the input file first.");
    EXPECT_EQ(ui.messages[0].title, "Specify Output Filename");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Information);
    EXPECT_TRUE(ui.inputs.empty());
    EXPECT_EQ(selection, Selection{});
    EXPECT_EQ(view.outputFile, "");
    EXPECT_FALSE(view.convertEnabled);
}

// Each short answer runs against fresh local services, view and selection, so message counts start
// at zero. An empty name, one character, or blanks alone each draw the Yes/No question. Answering
// No returns the selection given.
TEST_F(SelectionTest, TooShortANameIsQuestionedAndNoEndsTheHandler) {
    for (const char* answer : {"", "x", "   "}) {
        ScriptedUiServices local;
        ScriptedWindowView localView;
        const Selection localSelection{{"/data/site.rdb"}, {}};
        local.inputAnswers = {answer};
        local.messageAnswers = {Answer::No};
        EXPECT_EQ(specifyOutputFile(localSelection, localView, local), localSelection);
        ASSERT_EQ(local.messages.size(), 1u) << answer;
        EXPECT_EQ(local.messages[0].prompt, kInvalidName);
        EXPECT_EQ(local.messages[0].title, "Error:");
        EXPECT_EQ(local.messages[0].style, MessageStyle::YesNo);
        EXPECT_FALSE(localView.convertEnabled);
    }
}

// "x" is questioned, Yes reopens the box, and "good" is completed to good.txt. That makes two
// input boxes in all.
TEST_F(SelectionTest, YesToTheInvalidNameQuestionAsksAgain) {
    haveSource();
    ui.inputAnswers = {"x", "good"};
    ui.messageAnswers = {Answer::Yes};
    specifyOutput();
    EXPECT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(selection.output, folder.path("good.txt"));
}

// "taken" clashes with taken.txt. "dated" yields dated.txt, which does not exist, but its
// companion dated.txtDate.txt does. Each clash is questioned, and each No reopens the box with the
// source-based default, not the refused name. "fresh" is finally accepted, giving two questions
// and three boxes.
TEST_F(SelectionTest, AnExistingFileAtEitherPathIsQuestionedAndNoAsksAgainWithTheDefault) {
    haveSource();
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
    EXPECT_EQ(selection.output, folder.path("fresh.txt"));
}

// The name already ends in ".txt", so the existing dot-file is the target. One question is asked,
// and Yes accepts it.
TEST_F(SelectionTest, YesToOverwriteEnablesConvert) {
    haveSource();
    writeFile(folder.path(".hidden.txt"), "keep");
    ui.inputAnswers = {".hidden.txt"};
    ui.messageAnswers = {Answer::Yes};
    specifyOutput();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(view.convertEnabled);
}

// The surrounding blanks are trimmed, and the relative folder "sub" is joined to the source's
// folder before the suffix is added.
TEST_F(SelectionTest, ANameWithAFolderIsJoinedToTheSourceFolder) {
    haveSource();
    ui.inputAnswers = {"  sub/result  "};
    specifyOutput();
    EXPECT_EQ(selection.output, folder.path("sub/result.txt"));
}

// The first call takes an absolute path in another folder as given, and no question is asked
// because nothing is there. The second call names an existing file. The scripted Yes accepts it,
// and it is the first and only message in this test.
TEST_F(SelectionTest, AnAbsolutePathIsTakenAsItStandsAndStillQuestionedIfItExists) {
    ScratchFolder other;
    writeFile(other.path("kept.txt"), "x");
    haveSource();
    ui.inputAnswers = {other.path("new"), other.path("kept.txt")};
    specifyOutput();
    EXPECT_EQ(selection.output, other.path("new.txt"));
    EXPECT_TRUE(ui.messages.empty());
    ui.messageAnswers = {Answer::Yes};
    specifyOutput();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, kOverwrite);
    EXPECT_EQ(selection.output, other.path("kept.txt"));
    EXPECT_EQ(view.outputFile, other.path("kept.txt"));
}

// The first call sets an output. In the second call, "kept" draws the overwrite question and is
// refused with the first No, then "" draws the invalid-name question and is refused with the
// second No. The earlier output, its view text and the enabled Convert must all survive.
TEST_F(SelectionTest, ARefusedNameNeverBecomesTheOutput) {
    haveSource();
    writeFile(folder.path("kept.txt"), "keep");
    // An earlier output, accepted; then an existing name refused and the box cancelled.
    ui.inputAnswers = {"first"};
    specifyOutput();
    ASSERT_EQ(selection.output, folder.path("first.txt"));
    ui.inputAnswers = {"kept", ""};
    ui.messageAnswers = {Answer::No, Answer::No};
    specifyOutput();
    EXPECT_EQ(selection.output, folder.path("first.txt"));
    EXPECT_EQ(view.outputFile, folder.path("first.txt"));
    EXPECT_TRUE(view.convertEnabled);
    // With no earlier output, Convert stays disabled.
    ScriptedUiServices local;
    ScriptedWindowView localView;
    // This is the same source but no earlier output, so a refused name leaves nothing to show.
    const Selection localSelection{selection.sources, {}};
    local.inputAnswers = {"kept", ""};
    local.messageAnswers = {Answer::No, Answer::No};
    EXPECT_EQ(specifyOutputFile(localSelection, localView, local), localSelection);
    EXPECT_EQ(localView.outputFile, "");
    EXPECT_FALSE(localView.convertEnabled);
    // The refused file's contents are unchanged.
    EXPECT_EQ(testing::readFile(folder.path("kept.txt")), "keep");
}

// The same source chosen again must keep the output, the figures and Convert. A different source
// resets all three.
TEST_F(SelectionTest, ANewSourceClearsTheOutputAndTheFiguresAndTheSameOneChangesNothing) {
    writeFile(folder.path("b.rdb"), "x");
    std::filesystem::create_directory(folder.path("other"));
    writeFile(folder.path("other/c.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("b.rdb"))};
    specifyInput();
    ui.inputAnswers = {"b.rdb.Out.txt"};
    specifyOutput();
    // The figure is set directly on the view, so the test can see whether choosing a source clears
    // it.
    view.showFigure(Figure::MaximumFlow, "66.4");
    // The same source again: everything stays.
    ui.dialog.answers = {DialogAnswer::choose(folder.path("b.rdb"))};
    specifyInput();
    EXPECT_EQ(selection.output, folder.path("b.rdb.Out.txt"));
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "66.4");
    EXPECT_TRUE(view.convertEnabled);
    // Another source: no output, no figures, no Convert until an output is named again.
    ui.dialog.answers = {DialogAnswer::choose(folder.path("other/c.rdb"))};
    specifyInput();
    EXPECT_EQ(selection, (Selection{{folder.path("other/c.rdb")}, ""}));
    EXPECT_EQ(view.outputFile, "");
    // This goes through every figure in `kFigures`, not just the one set, so any figure left
    // showing fails the test.
    for (const FigureSpec& figure : kFigures) {
        EXPECT_EQ(view.figure(figure.id), "") << figure.label;
    }
    EXPECT_FALSE(view.convertEnabled);
}

// Arguments that look like options are dropped, the rest keep their order, and "--" ends option
// parsing. After "--", "-odd.rdb" is a file and "--" itself is not returned.
TEST(GivenFileTest, EveryArgumentThatIsNoOptionIsAFileInOrder) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(givenFiles(Args{}), Args{});
    EXPECT_EQ(givenFiles(Args{"--reverse"}), Args{});
    EXPECT_EQ(givenFiles(Args{"/data/a.rdb"}), Args{"/data/a.rdb"});
    EXPECT_EQ(givenFiles(Args{"-x", "b.rdb", "a.rdb"}), (Args{"b.rdb", "a.rdb"}));
    EXPECT_EQ(givenFiles(Args{"a.csv", "--", "-odd.rdb"}), (Args{"a.csv", "-odd.rdb"}));
}

// The first unrecognised option-like argument is returned, or "" when there is none. By these
// cases, a lone "-" and "--help=1" are unknown, while "./-x" is not option-like. Anything after
// "--" is not checked, and with several unknown options the first ("--bogus") is named.
TEST(GivenFileTest, AnArgumentLikeAnOptionButNoneOfItsOwnIsUnknown) {
    using Args = std::vector<std::string>;
    const struct {
        Args arguments;
        std::string unknown;
    } cases[] = {
        {{}, ""},
        {{"a.rdb", "--help", "-h", "--version"}, ""},
        {{"a.rdb", "--bogus", "-x"}, "--bogus"},
        {{"-"}, "-"},
        {{"--help=1"}, "--help=1"},
        {{"./-x", "a.rdb"}, ""},
        {{"a.csv", "--", "-odd.rdb", "--bogus"}, ""},
        {{"--", "--"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unknownOption(c.arguments), c.unknown) << ::testing::PrintToString(c.arguments);
    }
}

// Each refused drop runs against fresh local services and view. A missing file anywhere in the
// list, a drop that is not local, or an empty list gets the one message and leaves the selection
// empty. Accepted drops then replace the sources in the order dropped.
TEST_F(SelectionTest, DroppingFilesChoosesThemAllInOrderAndAnythingElseIsRefused) {
    writeFile(folder.path("d.rdb"), "x");
    writeFile(folder.path("e.rdb"), "x");
    struct Drop {
        std::vector<std::string> files;
        bool onlyLocal;
    };
    // The first refused drop mixes an existing file with a missing one, and the whole drop is
    // still refused.
    for (const Drop& refused : {Drop{{folder.path("d.rdb"), folder.path("missing.rdb")}, true},
                                Drop{{folder.path("missing.rdb")}, true},
                                Drop{{folder.path("d.rdb")}, false}, Drop{{}, true}}) {
        ScriptedUiServices local;
        ScriptedWindowView localView;
        const Selection after =
            dropFiles(Selection{}, localView, local, refused.files, refused.onlyLocal);
        ASSERT_EQ(local.messages.size(), 1u);
        EXPECT_EQ(local.messages[0].prompt, "Please drop one or more files.");
        EXPECT_EQ(local.messages[0].style, MessageStyle::Information);
        EXPECT_EQ(after, Selection{});
        EXPECT_EQ(localView.inputFile, "");
    }
    haveSource();
    // An output and an enabled Convert are set up here, so the next drop can be seen to clear
    // both.
    selection.output = folder.path("site.rdb.Out.txt");
    view.convertEnabled = true;
    selection = dropFiles(selection, view, ui, {folder.path("d.rdb")}, true);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(selection, (Selection{{folder.path("d.rdb")}, ""}))
        << "a new source clears the old output";
    EXPECT_EQ(view.inputFile, folder.path("d.rdb"));
    EXPECT_FALSE(view.convertEnabled);
    // The second drop has two files, kept in the order dropped (e before d), and the view joins
    // them with "; ".
    selection = dropFiles(selection, view, ui, {folder.path("e.rdb"), folder.path("d.rdb")}, true);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(selection, (Selection{{folder.path("e.rdb"), folder.path("d.rdb")}, ""}));
    EXPECT_EQ(view.inputFile, folder.path("e.rdb") + "; " + folder.path("d.rdb"));
}

// A folder or a device given at start or dropped is said to be one, as the console program says
// it, rather than that it does not exist; a name that is not there is said so as before.
struct GivenCase {
    // This is also the suffix of the test's name, through the name generator below.
    const char* name;
    std::string path;  // in the scratch folder, unless it begins with '/'
    const char* given; // the message when given at start, "{}" the path; "" when chosen
    const char* dropped;
};

// One instance of `SaysWhatIsThere` runs per element of `givenCases()`.
class GivenOrDroppedTest : public ::testing::TestWithParam<GivenCase> {};

// Each case runs twice: once given as a start argument and once dropped, each against a fresh
// services and view.
TEST_P(GivenOrDroppedTest, SaysWhatIsThere) {
    const GivenCase& c = GetParam();
    ScratchFolder folder;
    writeFile(folder.path("file.rdb"), "x");
    std::filesystem::create_directory(folder.path("sub.rdb"));
    const std::string path = c.path.front() == '/' ? c.path : folder.path(c.path);
    // The text's "{}" is filled with the case's full path, so the expected messages match the
    // exact path used.
    const auto said = [&](const char* text) { return fillText(text, {path}); };
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "given");
        ScriptedUiServices ui;
        ScriptedWindowView view;
        // The drop is marked local. The start-up path takes the same single path.
        const Selection after = dropped ? dropFiles(Selection{}, view, ui, {path}, true)
                                        : openGivenFiles(Selection{}, view, ui, {path});
        const std::string expected = said(dropped ? c.dropped : c.given);
        // An empty expectation marks a path that is accepted: no message is shown, and the path
        // becomes the only source.
        if (expected.empty()) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(after.sources, std::vector<std::string>{path});
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].prompt, expected);
        // A refused path leaves nothing chosen, and nothing shown in the view.
        EXPECT_EQ(after, Selection{});
        EXPECT_EQ(view.inputFile, "");
    }
}

// Each case has two expectations. A file passes both ways, and a folder (named like a source) gets
// the folder message both ways. A missing name gets the not-found text when given, but only the
// general drop message when dropped.
std::vector<GivenCase> givenCases() {
    const char* const folder = "Error 75: Path/File access error: '{}': is a folder, not a file";
    std::vector<GivenCase> cases{{"AFile", "file.rdb", "", ""},
                                 {"AFolder", "sub.rdb", folder, folder},
                                 {"ANameNotThere", "missing.rdb",
                                  "Error: Station-List File: \r\nmissing.rdb\r\nDoes Not Exist.",
                                  "Please drop one or more files."}};
#if !defined(_WIN32)
    // This case runs only off Windows, where /dev/null exists and is not a regular file.
    const char* const device =
        "Error 75: Path/File access error: '{}': is not a regular file (a FIFO or a device)";
    cases.push_back({"ADevice", "/dev/null", device, device});
#endif
    return cases;
}

// Each instance is named from the case's `name`, so a failure points at "AFolder" and the like
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Paths, GivenOrDroppedTest, ::testing::ValuesIn(givenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zur
