// SPDX-License-Identifier: Apache-2.0
// Convert from the window: figures in their boxes, files written, errors shown and survived.
// The handlers with scripted answers, no Qt.

#include "gzip_bytes.h"
#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/convert_file.h"
#include "ui/input_file_chooser.h"
#include "ui/output_file_naming.h"

#include <filesystem>
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zur {
namespace {

using testing::dataPath;
using testing::examplePath;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// Each test gets its own scratch folder, scripted services and scripted window, so messages, busy
// changes and written files never carry over from one test to the next; the selection member
// carries the sources and output from one call to the next.
class ConvertFileTest : public ::testing::Test {
protected:
    // The input chooser comes first and proposes an output beside the example; the output is then
    // moved into the scratch folder, so the chooser's proposal must never be used as it stands.
    void chooseExample() {
        ui.dialog.answers = {DialogAnswer::choose(examplePath("station.rdb"))};
        // The single scripted dialog answer is used up by this call; a second chooser call in the
        // same test would need another answer queued.
        selection = specifyInputFile(selection, view, ui);
        // The output in the scratch folder rather than beside the example.
        const Selection named{selection.sources, folder.path("station.rdb.Out.txt")};
        // The old and the new selection both go in, so the window shows the scratch-folder output.
        // The member is replaced only after this, because convert() reads the member.
        showSelection(selection, named, view);
        selection = named;
    }
    // Results land only in the view (figures, picture, checkboxes) and in ui (messages, busy
    // changes, answers used); nothing is returned.
    void convert() { convertFile(selection, view, ui); }

    // names() lists the files in this folder, which is how the tests check that nothing extra was
    // written.
    ScratchFolder folder;
    ScriptedUiServices ui;
    ScriptedWindowView view;
    Selection selection;
};

// With VASK ticked and Date ticked by default, both files are written and compared byte for byte
// with the stored expected outputs.
TEST_F(ConvertFileTest, ShowsTheSevenFiguresAndWritesTheTickedFiles) {
    chooseExample();
    view.vaskChecked = true;
    convert();
    EXPECT_TRUE(ui.messages.empty());
    // The longest skip is in days: 05/20 08:30 to 05/24 21:00 is 4 days and 12.5 hours, and 4 +
    // 12.5/24 = 4.52083333333333.
    EXPECT_EQ(view.figure(Figure::LongestSkip), "4.52083333333333");
    EXPECT_EQ(view.figure(Figure::SkipStart), "05/20/2011 08:30");
    EXPECT_EQ(view.figure(Figure::SkipEnd), "05/24/2011 21:00");
    EXPECT_EQ(view.figure(Figure::SmallestChange), "0.1");
    EXPECT_EQ(view.figure(Figure::LargestChange), "1.1");
    EXPECT_EQ(view.figure(Figure::MinimumFlow), "41");
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "66.4");
    ASSERT_TRUE(view.hydrograph);
    // The picture's maximum text agrees with the MaximumFlow figure.
    EXPECT_EQ(view.hydrograph->maximumText, "66.4");
    // The busy pointer is set once for the run and cleared once after it.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    // The Date file's name is the output path with "Date.txt" appended, so "station.rdb.Out.txt"
    // gives "station.rdb.Out.txtDate.txt".
    EXPECT_EQ(readFile(folder.path("station.rdb.Out.txt")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("station.rdb.Out.txtDate.txt")),
              readFile(dataPath("example.date.txt")));
}

// The window starts with Date ticked and VASK clear, so a plain Convert writes only the Date file.
TEST_F(ConvertFileTest, ByDefaultOnlyTheDateFileIsWritten) {
    chooseExample();
    convert();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"station.rdb.Out.txtDate.txt"});
}

// The box check comes before any work: no busy pointer, no file, one critical box.
TEST_F(ConvertFileTest, WithBothBoxesClearOnlyTheMessageShows) {
    chooseExample();
    view.dateChecked = false;
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "The VASK file and/or Date file option(s) must be selected");
    EXPECT_EQ(ui.messages[0].title, "Please select output format:");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Critical);
    // An empty busy list shows the refusal happens before the pointer is ever set.
    EXPECT_TRUE(ui.busyChanges.empty());
    EXPECT_TRUE(folder.names().empty());
}

// The figures and the picture were in the times of the choice before: they go, the files stay.
TEST_F(ConvertFileTest, AnotherTimesChoiceClearsTheFiguresAndThePictureButNotTheFiles) {
    // A first successful run fills the figures and the picture, so the clearing below has
    // something to clear.
    chooseExample();
    convert();
    ASSERT_EQ(view.figure(Figure::SkipStart), "05/20/2011 08:30");
    ASSERT_TRUE(view.hydrograph);
    // Changing the shown times alone, with no Convert, makes the old figures out of date.
    view.times = ShownTimes::Utc;
    timesChosen(view);
    // Every figure in kFigures must be blank; the label is printed to name the one that is not.
    for (const FigureSpec& figure : kFigures) {
        EXPECT_EQ(view.figure(figure.id), "") << figure.label;
    }
    EXPECT_FALSE(view.hydrograph);
    EXPECT_TRUE(ui.messages.empty());
    // The selection and the files already written stay as they were.
    EXPECT_EQ(selection.output, folder.path("station.rdb.Out.txt"));
    EXPECT_EQ(readFile(folder.path("station.rdb.Out.txtDate.txt")),
              readFile(dataPath("example.date.txt")));
}

// A good run first, so the failed run has figures and a Date file it could disturb.
TEST_F(ConvertFileTest, AFailedRunIsShownAndTheWindowCarriesOn) {
    chooseExample();
    convert();
    ASSERT_EQ(view.figure(Figure::MinimumFlow), "41");
    writeFile(folder.path("bad.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\t12,6\r\n");
    selection.sources = {folder.path("bad.rdb")};
    // The Date file is read before the failing run, to prove that run neither rewrites nor removes
    // it.
    const std::string dateFile = readFile(folder.path("station.rdb.Out.txtDate.txt"));
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    // The prompt carries the error number and the line of the bad reading.
    EXPECT_EQ(ui.messages[0].prompt,
              "Error 13: Type mismatch: line 3: flow value '12,6' is not a number");
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Critical);
    // The failure also clears figures left from the earlier good run, not only those of the failed
    // one.
    for (const FigureSpec& figure : kFigures) {
        EXPECT_EQ(view.figure(figure.id), "") << figure.label;
    }
    EXPECT_FALSE(view.hydrograph) << "the picture goes with the figures";
    // The last busy change is false, so the pointer is not left busy after an error.
    EXPECT_FALSE(ui.busyChanges.back()) << "the pointer is back before the box";
    // Convert stays enabled, so the user can choose another source and try again.
    EXPECT_TRUE(view.convertEnabled);
    // The output keeps the earlier run's Date file unchanged.
    EXPECT_EQ(readFile(folder.path("station.rdb.Out.txtDate.txt")), dateFile);
}

#if !defined(_WIN32)
// A source that became a FIFO after it was chosen: Convert says why and the window goes on, at
// once.
TEST_F(ConvertFileTest, AFifoAsTheSourceIsRefusedWithoutWaiting) {
    // A good run first, so its Date file can be checked as untouched afterwards.
    chooseExample();
    convert();
    const std::string fifo = folder.path("f.rdb");
    // Opening a FIFO for reading blocks until a writer opens it; the test needs Convert to refuse
    // it rather than open it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    selection = {{fifo}, folder.path("o.txt")};
    ::alarm(30); // a run that waits for a writer dies rather than hang the suite
    convert();
    ::alarm(0);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The error names the path and the kind of file refused.
    EXPECT_EQ(ui.messages[0].prompt, "Error 75: Path/File access error: '" + fifo +
                                         "': is not a regular file (a FIFO or a device)");
    EXPECT_EQ(view.figure(Figure::MinimumFlow), "");
    EXPECT_FALSE(ui.busyChanges.back());
    // Only the FIFO and the first run's Date file are present: nothing named o.txt was written for
    // the refused source.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"f.rdb", "station.rdb.Out.txtDate.txt"}));
}
#endif

// A source whose second reading has no flow: the gauge was iced over.
const char* const kIcedSource = "h\r\nh\r\n01\t201105241300\t\t\t\t5\r\n"
                                "01\t201105241315\t\t\t\tIce\r\n01\t201105241330\t\t\t\t7\r\n";
const char* const kIcedError = "Error 13: Type mismatch: line 4: flow value 'Ice' is not a number";

// Both answers run with fresh state each time, so one answer's messages and files cannot leak into
// the other's checks.
TEST_F(ConvertFileTest, AReadingWithoutAFlowAsksWhetherToLeaveSuchReadingsOut) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        ScratchFolder local;
        ScriptedUiServices ui;
        ScriptedWindowView view;
        writeFile(local.path("iced.rdb"), kIcedSource);
        // The one scripted answer goes to the first yes/no box.
        ui.messageAnswers = {answer};
        // Called directly with a temporary selection; VASK is clear by default, so only a Date
        // file can appear.
        convertFile(Selection{{local.path("iced.rdb")}, local.path("o.txt")}, view, ui);
        ASSERT_GE(ui.messages.size(), 1u);
        // The question follows the error text after a blank line, made of two CRLF pairs.
        EXPECT_EQ(ui.messages[0].prompt,
                  std::string(kIcedError) +
                      "\r\n\r\nConvert again, leaving out the readings that have no flow "
                      "value?");
        EXPECT_EQ(ui.messages[0].title, "Error");
        EXPECT_EQ(ui.messages[0].style, MessageStyle::YesNo);
        // No is the default button, so a box closed without a choice writes nothing.
        EXPECT_EQ(ui.messages[0].defaultButton, Answer::No);
        // On No, there is no second box, no figures and no output beside the source.
        if (answer == Answer::No) {
            EXPECT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(view.figure(Figure::MaximumFlow), "");
            EXPECT_EQ(local.names(), std::vector<std::string>{"iced.rdb"});
            continue;
        }
        // On Yes, the second run succeeds and reports how many readings it left out.
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].prompt, "1 reading without a flow value was left out.");
        EXPECT_EQ(ui.messages[1].title, "Convert File");
        EXPECT_EQ(ui.messages[1].style, MessageStyle::Information);
        EXPECT_EQ(view.figure(Figure::MaximumFlow), "7");
        // With the 13:15 Ice reading left out, the gap runs from 13:00 to 13:30: 30 minutes is
        // 30/1440 = 0.0208333333333333 days.
        EXPECT_EQ(view.figure(Figure::LongestSkip), "0.0208333333333333");
        EXPECT_EQ(local.names(), (std::vector<std::string>{"iced.rdb", "o.txtDate.txt"}));
        // Two busy pairs: the retry after Yes is a second whole run.
        EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false, true, false}));
    }
}

} // namespace
} // namespace zur

namespace zur {
namespace {

// Daylight-saving time ends: the repeated hour, with and without its zones.
std::string autumn(bool zones) {
    // A named-column block that crosses the autumn change: 01:30 and 01:45 EDT, then 01:00 EST.
    // With zones the last reading comes later; without them it reads as earlier than 01:45. The
    // zone column and its 6s definition are added only when zones are asked for.
    const std::string zone1 = zones ? "\tEDT" : "";
    const std::string zone2 = zones ? "\tEST" : "";
    return std::string("agency_cd\tsite_no\tdatetime") + (zones ? "\ttz_cd" : "") +
           "\t01_00060\r\n5s\t15s\t20d" + (zones ? "\t6s" : "") + "\t14n\r\n" +
           "USGS\t01010000\t2012-11-04 01:30" + zone1 + "\t10\r\n" +
           "USGS\t01010000\t2012-11-04 01:45" + zone1 + "\t11\r\n" +
           "USGS\t01010000\t2012-11-04 01:00" + zone2 + "\t12\r\n";
}

TEST_F(ConvertFileTest, ReadingsOutOfOrderAreToldAfterTheFigures) {
    writeFile(folder.path("plain.rdb"), autumn(false));
    selection = Selection{{folder.path("plain.rdb")}, folder.path("p.txt")};
    convert();
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "12");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Warning: line 5: reading time not later than the reading "
                                     "before it (1 readings out of time order)");
    EXPECT_EQ(ui.messages[0].title, "Convert File");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Information);
    EXPECT_TRUE(std::filesystem::exists(folder.path("p.txtDate.txt")));
}

// A reading of another station is added with no final line end, which gives three warnings, each
// in its own box in this order. The added 01:00 is not counted as out of order because it belongs
// to a different station.
TEST_F(ConvertFileTest, EveryWarningIsToldInItsOwnBoxAfterTheFigures) {
    writeFile(folder.path("two.rdb"), autumn(false) + "USGS\t01020000\t2012-11-04 01:00\t9");
    selection = Selection{{folder.path("two.rdb")}, folder.path("t.txt")};
    convert();
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "12");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].prompt, "Warning: line 5: reading time not later than the reading "
                                     "before it (1 readings out of time order)");
    EXPECT_EQ(ui.messages[1].prompt, "Warning: line 6: the file ends without a line end; if the "
                                     "download was cut short, its last reading may be cut too");
    // The Date file takes its name from the last station read, 01020000.
    EXPECT_EQ(ui.messages[2].prompt,
              "Warning: the Date file holds the readings of 2 stations under the name of the "
              "last (01020000); convert each site on its own for a Date file per site");
    // Every warning box has the same title and the Information style.
    for (const auto& message : ui.messages) {
        EXPECT_EQ(message.title, "Convert File");
        EXPECT_EQ(message.style, MessageStyle::Information);
    }
}

// A gzip copy of the example must give the same figures and byte-identical outputs as the plain
// file.
TEST_F(ConvertFileTest, ACompressedDownloadConvertsAsItsTextAndADamagedOneIsShown) {
    // One gzip member made from the example's whole text.
    const std::string gz = testing::gzipMembers({readFile(examplePath("station.rdb"))});
    writeFile(folder.path("station.rdb.gz"), gz);
    selection = Selection{{folder.path("station.rdb.gz")}, folder.path("z.txt")};
    view.vaskChecked = true;
    convert();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(view.figure(Figure::LongestSkip), "4.52083333333333");
    EXPECT_EQ(readFile(folder.path("z.txt")), readFile(dataPath("example.vask.txt")));
    EXPECT_EQ(readFile(folder.path("z.txtDate.txt")), readFile(dataPath("example.date.txt")));

    // Keeping only the first half of the compressed bytes makes the stream end early.
    writeFile(folder.path("cut.rdb.gz"), gz.substr(0, gz.size() / 2));
    selection = Selection{{folder.path("cut.rdb.gz")}, folder.path("c.txt")};
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Error 13: Type mismatch: '" + folder.path("cut.rdb.gz") +
                                         "' is damaged: its gzip stream is cut short");
    EXPECT_EQ(view.figure(Figure::LongestSkip), "");
    // The damaged input writes neither output, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(folder.path("c.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("c.txtDate.txt")));
}

// The same zoned source is converted under three choices of shown times.
TEST_F(ConvertFileTest, TheTimesChosenApplyToTheOutputsAndFigures) {
    writeFile(folder.path("zoned.rdb"), autumn(true));
    selection = Selection{{folder.path("zoned.rdb")}, folder.path("z.txt")};
    // In standard time the EDT readings go back one hour (01:30 EDT shows as 00:30) while 01:00
    // EST stays, so the series runs 00:30, 00:45, 01:00.
    view.times = ShownTimes::Standard;
    convert();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(view.figure(Figure::SkipStart), "11/04/2012 00:30");
    EXPECT_EQ(readFile(folder.path("z.txtDate.txt")),
              "# 01010000\r\n# \r\nDATE\tFLOW\r\n11/4/2012 12:30:00 AM\t10\r\n"
              "11/4/2012 12:45:00 AM\t11\r\n11/4/2012 1:00:00 AM\t12\r\n");

    // In UTC, 01:30 EDT (UTC-4) shows as 05:30; the new output name keeps the z.txt files from
    // being overwritten.
    view.times = ShownTimes::Utc;
    selection = Selection{{folder.path("zoned.rdb")}, folder.path("u.txt")};
    convert();
    EXPECT_EQ(view.figure(Figure::SkipStart), "11/04/2012 05:30");

    // Without zones the error names the window's own way back, not the console program's.
    writeFile(folder.path("plain.rdb"), autumn(false));
    selection = Selection{{folder.path("plain.rdb")}, folder.path("p.txt")};
    convert();
    ASSERT_EQ(ui.messages.size(), 1u);
    // The error points to the window's "Times as written" choice.
    EXPECT_EQ(ui.messages[0].prompt,
              "Error 9: Subscript out of range: line 3: showing times in UTC needs a time-zone "
              "column (tz_cd), and this block has none; choose Times as written to show them "
              "as written");
    EXPECT_EQ(view.figure(Figure::SkipStart), "");
    // The zone error stops the run before any Date file is written.
    EXPECT_FALSE(std::filesystem::exists(folder.path("p.txtDate.txt")));
}

} // namespace
} // namespace zur

namespace zur {
namespace {

// Several files chosen at once are one record: the output is proposed after the first, beside
// it; an output that is any of them is refused; Convert joins them, asking as for one source.
TEST(ConvertSeveralTest, ChoosesNamesAndConvertsThemAsOneRecord) {
    // The first page holds the 00:15 reading; the second holds 00:00 and an Ice reading at 00:30.
    ScratchFolder folder;
    const std::string header = "monitoring_location_id,time,value\n";
    writeFile(folder.path("continuous.csv"), header + "USGS-0123,2020-01-01 00:15Z,2\n");
    writeFile(folder.path("continuous (1).csv"), header + "USGS-0123,2020-01-01 00:00Z,1\n"
                                                          "USGS-0123,2020-01-01 00:30Z,Ice\n");
    const std::vector<std::string> pages{folder.path("continuous.csv"),
                                         folder.path("continuous (1).csv")};
    ScriptedUiServices ui;
    ScriptedWindowView view;
    view.vaskChecked = true;
    // The first answer lists a missing file and is refused with a box; the chooser then asks again
    // and takes the second answer.
    ui.dialog.answers = {DialogAnswer::chooseSeveral({pages[0], folder.path("missing.csv")}),
                         DialogAnswer::chooseSeveral(pages)};
    Selection selection = specifyInputFile(Selection{}, view, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt,
              "Error: Station-List File: \r\nmissing.csv\r\nDoes Not Exist.");
    // The selection keeps the pages in the order they were chosen.
    EXPECT_EQ(selection.sources, pages);
    // The window shows all sources joined by "; ".
    EXPECT_EQ(view.inputFile, pages[0] + "; " + pages[1]);

    // The typed name gets ".txt" added and goes in the first page's folder.
    ui.inputAnswers = {"site.Out"};
    selection = specifyOutputFile(selection, view, ui);
    ASSERT_EQ(ui.inputs.size(), 1u);
    // The proposed name is taken from the first page's name.
    EXPECT_EQ(ui.inputs[0].defaultText, "continuous.csv.Out.txt");
    EXPECT_EQ(selection.output, folder.path("site.Out.txt"));

    // An output that is the second page: refused, nothing written.
    ui.messages.clear();
    // The page is read before the run, to prove the refused run leaves it unchanged.
    const std::string page = readFile(pages[1]);
    Selection onSource = selection;
    onSource.output = pages[1];
    // The output is refused when it equals any source, not only the first.
    convertFile(onSource, view, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Error 75: Path/File access error: '" + pages[1] +
                                         "' is one of the source files; nothing written");
    EXPECT_EQ(readFile(pages[1]), page);

    // A reading without a flow in either page asks, as for one source.
    ui.messages.clear();
    // Yes to leaving out readings with no flow.
    ui.messageAnswers = {Answer::Yes};
    convertFile(selection, view, ui);
    ASSERT_EQ(ui.messages.size(), 2u);
    // With several sources, the error names the page as well as its line.
    EXPECT_NE(ui.messages[0].prompt.find(pages[1] + ": line 3: flow value 'Ice'"),
              std::string::npos)
        << ui.messages[0].prompt;
    // Flows 2 and 1 remain after Ice is left out, so the maximum is 2.
    EXPECT_EQ(view.figure(Figure::MaximumFlow), "2");
    const std::string vask = readFile(folder.path("site.Out.txt"));
    // The VASK rows are merged in time order: minute 0 with flow 1 comes before minute 15 with
    // flow 2, even though the page holding minute 15 was chosen first.
    EXPECT_LT(vask.find("\t0\t1\r\n"), vask.find("\t15\t2\r\n"));
}

} // namespace
} // namespace zur
