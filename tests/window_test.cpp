// SPDX-License-Identifier: Apache-2.0
// The real window offscreen: its controls, geometry, focus order and the real Qt boxes.

#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/ui_texts.h"
#include "ui/window_controls.h"
#include "window_qt/convert_window.h"
#include "window_qt/hydrograph_view.h"
#include "window_qt/qt_ui_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace zur {
namespace {

// The Qt class each kind of control is made as.
const char* qtClassOf(ControlSpec::Kind kind) {
    // Each control kind maps to the Qt class that inherits() is checked against. TextBox and
    // LockedTextBox both map to QLineEdit, because a locked box is a read-only line edit, as
    // StartsInItsDesignState checks.
    switch (kind) {
    case ControlSpec::Label:
        return "QLabel";
    case ControlSpec::TextBox:
    case ControlSpec::LockedTextBox:
        return "QLineEdit";
    case ControlSpec::CheckBox:
        return "QCheckBox";
    case ControlSpec::Button:
        return "QPushButton";
    case ControlSpec::DropDown:
        return "QComboBox";
    }
    // Reached only for a kind outside the listed cases. The empty name matches no class, so the
    // inherits check in the caller fails for that control.
    return "";
}

// The example source in `folder`, so that its outputs land there.
std::string copyOfExample(const testing::ScratchFolder& folder) {
    // The copy sits in the scratch folder, so outputs written beside their source (out.txt,
    // out.txtDate.txt) land where folder.names() lists them. overwrite_existing lets a copy be
    // made again over an earlier one.
    const std::string copy = folder.path("station.rdb");
    std::filesystem::copy_file(testing::examplePath("station.rdb"), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Reads the visible text of a control whatever its widget class: a label's text, a line edit's
// text or a combo box's current entry. Any other widget is taken as a button, which covers the
// check boxes and push buttons that qtClassOf names.
QString textOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        return edit->text();
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        return list->currentText();
    }
    return qobject_cast<QAbstractButton*>(w)->text();
}

// Every entry of kControls must exist as a child with that object name, be of the class qtClassOf
// gives, and show its caption. Its rectangle must equal the spec's twip figures passed through
// window.twips. The window's own size (11832 by 6216 twips) and position (48, 480 twips) are
// checked the same way.
TEST(WindowTest, EveryControlHasItsNameKindTextPlaceAndSize) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    EXPECT_EQ(window.windowTitle(), "Convert Zurwick files");
    EXPECT_EQ(window.width(), window.twips(11832));
    EXPECT_EQ(window.height(), window.twips(6216));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(window.twips(48), window.twips(480)));
    EXPECT_FALSE(window.windowIcon().isNull());
    // The icon must list a 16 by 16 image first among its sizes.
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(16, 16));
    for (const ControlSpec& c : kControls) {
        SCOPED_TRACE(c.name);
        auto* w = window.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(qtClassOf(c.kind)));
        // The drop-down shows its first choice.
        const std::string_view shown =
            c.kind == ControlSpec::DropDown ? shownTimesChoices()[0].label : c.caption;
        // The length is passed explicitly because a string_view need not end in a null.
        EXPECT_EQ(textOf(w), QString::fromUtf8(shown.data(), qsizetype(shown.size())));
        EXPECT_EQ(w->geometry(), QRect(window.twips(c.left), window.twips(c.top),
                                       window.twips(c.width), window.twips(c.height)));
        // An '&' in a button's text would make Qt draw an access key. The window is required to
        // have none on any button or check box.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_FALSE(button->text().contains('&')) << "no access keys";
        }
    }
}

// At 96 dpi and 1440 twips to an inch, 15 twips make a pixel. 11832 / 15 = 788.8 shows as 789 and
// 6216 / 15 = 414.4 as 414, so twips() rounds to the nearest pixel.
TEST(WindowTest, FifteenTwipsMakeAPixelAt96Dpi) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    // Pixel figures hold only at 96 dpi, so on any other screen the test is skipped rather than
    // failed.
    if (QGuiApplication::primaryScreen()->logicalDotsPerInch() != 96) {
        GTEST_SKIP() << "the screen is not at 96 dpi";
    }
    EXPECT_EQ(window.size(), QSize(789, 414));
    EXPECT_EQ(window.findChild<QWidget*>("tbInputFile")->geometry(), QRect(8, 112, 769, 41));
}

// The state right after construction: Date checked with its tool tip, VASK unchecked, Convert
// disabled, the three path boxes read-only, the seven figure boxes editable, and an empty
// selection.
TEST(WindowTest, StartsInItsDesignState) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    auto* date = window.findChild<QCheckBox*>("cbDateFile");
    auto* vask = window.findChild<QCheckBox*>("cbVaskFile");
    EXPECT_TRUE(date->isChecked());
    EXPECT_EQ(date->toolTip(), "Export date-flow data file");
    EXPECT_FALSE(vask->isChecked());
    EXPECT_FALSE(window.findChild<QPushButton*>("cmdConvertFile")->isEnabled());
    for (const char* locked : {"Text1", "tbInputFile", "tbOutputFile"}) {
        auto* box = window.findChild<QLineEdit*>(locked);
        EXPECT_TRUE(box->isReadOnly()) << locked;
        // Read-only boxes keep StrongFocus, so Tab still stops on them, as the walk in
        // FocusStartsInTheInputBoxAndTabWalksTheOrder shows.
        EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << locked;
    }
    for (const char* figure : {"tbSkip", "tbStart", "tbEnd", "tbSmallQChange", "tbLargestQChange",
                               "tbMinFlow", "tbMaxFlow"}) {
        EXPECT_FALSE(window.findChild<QLineEdit*>(figure)->isReadOnly()) << figure;
    }
    // No push button may be default or autoDefault. Otherwise Return could press a button other
    // than the focused one, which EnterAndSpacePressTheFocusedButton relies on not happening.
    for (auto* button : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault() || button->autoDefault())
            << button->objectName().toStdString();
    }
    EXPECT_EQ(window.selection(), Selection{});
}

// Records the focused widget's name and then presses Tab on it, `steps` times. The list therefore
// starts with the current focus, and its last entry shows where the chain wraps to.
QStringList tabWalk(int steps) {
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        names << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return names;
}

TEST(WindowTest, FocusStartsInTheInputBoxAndTabWalksTheOrder) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    window.activateWindow();
    // Only an active window has a focus widget. Without waiting, focusWidget() could be null and
    // the key clicks would go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "tbInputFile");
    // 17 steps visit 16 distinct controls and come back to tbInputFile. cmdConvertFile is absent
    // because a disabled button takes no focus.
    EXPECT_EQ(tabWalk(17),
              (QStringList{"tbInputFile", "cmdSpecifyInput", "cmdSpecifyOutput", "tbOutputFile",
                           "cmdExit", "tbSkip", "tbStart", "tbEnd", "tbSmallQChange", "cbDateFile",
                           "tbMinFlow", "tbMaxFlow", "tbLargestQChange", "Text1", "cbVaskFile",
                           "cbTimes", "tbInputFile"}));
    // Once enabled, Convert joins the chain right after tbOutputFile.
    window.enableConvert();
    window.findChild<QWidget*>("tbOutputFile")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdConvertFile");
}

// Return and Space must each press the focused Specify Output button once; each press asks one
// question through ui's input box. A source is selected first, and one empty input answer and one
// No answer are queued for each press.
TEST(WindowTest, EnterAndSpacePressTheFocusedButton) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* specifyOutput = window.findChild<QPushButton*>("cmdSpecifyOutput");
    specifyOutput->setFocus();
    window.select(Selection{{"/data/site.rdb"}, {}});
    ui.inputAnswers = {"", ""};
    ui.messageAnswers = {Answer::No, Answer::No};
    QTest::keyClick(specifyOutput, Qt::Key_Return);
    EXPECT_EQ(ui.inputs.size(), 1u);
    QTest::keyClick(specifyOutput, Qt::Key_Space);
    EXPECT_EQ(ui.inputs.size(), 2u);
    // Escape sent to the window must neither press the focused button nor start another prompt, so
    // the count stays at 2.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(ui.inputs.size(), 2u);
}

// The controls have fixed geometry. Growing the window to 1400 by 900 must leave cmdExit where it
// was. processEvents lets the pending resize run before the geometry is read again.
TEST(WindowTest, ResizingMovesNothing) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    const QRect before = window.findChild<QWidget*>("cmdExit")->geometry();
    window.resize(1400, 900);
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QWidget*>("cmdExit")->geometry(), before);
}

// Labels and buttons compare the text's horizontal advance in their own font with their width.
// Check boxes use sizeHint instead, since the check indicator and its spacing add width beyond the
// text.
TEST(WindowTest, EveryCaptionFitsItsBox) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    for (auto* label : window.findChildren<QLabel*>()) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
    }
    for (auto* box : window.findChildren<QCheckBox*>()) {
        EXPECT_LE(box->sizeHint().width(), box->width()) << box->objectName().toStdString();
    }
    for (auto* button : window.findChildren<QPushButton*>()) {
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
    }
}

// The whole flow through click() on the real buttons. The file dialog answers with the example's
// copy, and the input box answers "out". With VASK checked and Date checked from the start,
// Convert writes both outputs and fills the figure boxes.
TEST(WindowTest, TheButtonsRunTheWholeFlowOnTheRealWidgets) {
    testing::ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    ui.dialog.answers = {DialogAnswer::choose(copyOfExample(folder))};
    window.findChild<QPushButton*>("cmdSpecifyInput")->click();
    EXPECT_EQ(window.findChild<QLineEdit*>("tbInputFile")->text().toStdString(),
              folder.path("station.rdb"));
    // The bare name "out" becomes out.txt inside the source's folder, as the next check shows.
    ui.inputAnswers = {"out"};
    window.findChild<QPushButton*>("cmdSpecifyOutput")->click();
    EXPECT_EQ(window.findChild<QLineEdit*>("tbOutputFile")->text().toStdString(),
              folder.path("out.txt"));
    auto* convert = window.findChild<QPushButton*>("cmdConvertFile");
    ASSERT_TRUE(convert->isEnabled());
    window.findChild<QCheckBox*>("cbVaskFile")->setChecked(true);
    convert->click();
    // A good run shows no message box, and the example's largest flow reads 66.4.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.findChild<QLineEdit*>("tbMaxFlow")->text(), "66.4");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"out.txt", "out.txtDate.txt", "station.rdb"}));
}

// The drop-down lists three ways (as written, standard, UTC) and then each fixed zone with its
// offset. Index 0 gives AsGiven, 1 Standard and 2 Utc; a zone entry gives fixed() with its offset
// in seconds, such as -5 * 3600 = -18000 for EST and 36000 for ChST.
TEST(WindowTest, TheTimesDropDownOffersThreeWaysThenEveryStandardZoneAndAppliesTheChosenOne) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    auto* times = window.findChild<QComboBox*>("cbTimes");
    ASSERT_NE(times, nullptr);
    QStringList items;
    for (int i = 0; i < times->count(); ++i) {
        items << times->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"Times as written", "Standard time", "UTC", "NST (UTC-03:30)",
                                  "AST (UTC-04:00)", "EST (UTC-05:00)", "CST (UTC-06:00)",
                                  "MST (UTC-07:00)", "PST (UTC-08:00)", "AKST (UTC-09:00)",
                                  "HST (UTC-10:00)", "SST (UTC-11:00)", "ChST (UTC+10:00)"}));
    EXPECT_EQ(times->toolTip(), "Times in the outputs and figures");
    // Right of Max Flow, as wide as Exit below it.
    EXPECT_EQ(times->geometry(),
              QRect(window.twips(9600), window.twips(4800), window.twips(2052), window.twips(372)));
    EXPECT_EQ(window.shownTimes(), ShownTimes::AsGiven);
    times->setCurrentIndex(1);
    EXPECT_EQ(window.shownTimes(), ShownTimes::Standard);
    times->setCurrentIndex(2);
    EXPECT_EQ(window.shownTimes(), ShownTimes::Utc);
    times->setCurrentIndex(times->findText("EST (UTC-05:00)"));
    EXPECT_EQ(window.shownTimes(), ShownTimes::fixed(-5 * 3600, "EST"));
    times->setCurrentIndex(times->findText("ChST (UTC+10:00)"));
    EXPECT_EQ(window.shownTimes(), ShownTimes::fixed(10 * 3600, "ChST"));
    // EST is left selected for the conversion that follows.
    times->setCurrentIndex(times->findText("EST (UTC-05:00)"));

    // The older layout has no zones: the error box shows the 9, and no output is made.
    testing::ScratchFolder folder;
    window.select(Selection{{copyOfExample(folder)}, folder.path("out.txt")});
    // Convert is enabled by hand so that click() reaches the handler with this selection.
    window.findChild<QPushButton*>("cmdConvertFile")->setEnabled(true);
    window.findChild<QPushButton*>("cmdConvertFile")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind(…, 0) == 0 is a prefix test: the prompt must begin with "Error 9: " and name the
    // chosen zone's label.
    EXPECT_EQ(ui.messages[0].prompt.rfind("Error 9: ", 0), 0u) << ui.messages[0].prompt;
    EXPECT_NE(ui.messages[0].prompt.find("showing times in EST (UTC-05:00) needs"),
              std::string::npos)
        << ui.messages[0].prompt;
    // The failed run leaves only the source in the folder.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"station.rdb"});
}

// showFigure puts a figure's meaning in its box's tool tip. A value too long for the box, such as
// the 22-character number, also goes whole on the tip's first line, while a short one like "41"
// leaves the meaning alone.
TEST(WindowTest, AFigureThatDoesNotFitShowsItselfWhole) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    auto* minFlow = window.findChild<QLineEdit*>("tbMinFlow");
    window.showFigure(Figure::MinimumFlow, "41");
    EXPECT_EQ(minFlow->toolTip(), "The smallest flow, in the flow's unit");
    window.showFigure(Figure::MinimumFlow, "-1.79769313486232E+308");
    EXPECT_EQ(minFlow->toolTip(), "-1.79769313486232E+308\nThe smallest flow, in the flow's unit");
    // The box does not widen to fit its value.
    EXPECT_EQ(minFlow->geometry().width(), window.twips(1212)); // the box keeps its size
    const auto tipOf = [&](const char* name) {
        return window.findChild<QLineEdit*>(name)->toolTip().toStdString();
    };
    EXPECT_EQ(tipOf("tbStart"), "Skip start: the reading before the longest skip");
    EXPECT_EQ(tipOf("tbEnd"), "Skip end: the reading after the longest skip");
    // A date that fits its box leaves the skip-start tip unchanged.
    window.showFigure(Figure::SkipStart, "05/20/2011 08:30");
    EXPECT_EQ(tipOf("tbStart"), "Skip start: the reading before the longest skip");
    // What each figure means and its unit: the skip is in days.
    EXPECT_EQ(tipOf("tbSkip"), "The longest time between two consecutive readings, in days");
    EXPECT_NE(tipOf("tbSmallQChange").find("empty when the flow never changes"), std::string::npos);
}

// Every figure of the table has a box of its own.
TEST(WindowTest, EachFigureHasItsOwnBox) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    for (const FigureSpec& figure : kFigures) {
        window.showFigure(figure.id, std::string(figure.batchColumn));
    }
    QStringList shown;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (box->text().contains('_')) {
            shown << box->text();
        }
    }
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(kFigureCount));
    // removeDuplicates returns how many entries it dropped, so 0 means every shown name was
    // distinct.
    EXPECT_EQ(shown.removeDuplicates(), 0);
    EXPECT_EQ(window.findChild<QLineEdit*>("tbSmallQChange")->text(), "smallest_change");
}

// The hydrograph panel stays hidden until a conversion succeeds. It then adds panelHeight under
// the unchanged control area of tableHeight.
TEST(HydrographPanelTest, AppearsAfterAGoodRunAndGoesWithAFailedRunOrANewSource) {
    testing::ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    const int tableHeight = window.twips(6216);
    const QRect exitBefore = window.findChild<QWidget*>("cmdExit")->geometry();
    ui.dialog.answers = {DialogAnswer::choose(copyOfExample(folder))};
    window.specifyInputClicked();
    ui.inputAnswers = {"out"};
    window.specifyOutputClicked();
    EXPECT_TRUE(window.hydrograph()->isHidden());
    window.convertClicked();
    ASSERT_FALSE(window.hydrograph()->isHidden());
    // The whole panel where the screen has room for it, else as much as the screen allows.
    const int frame = window.frameGeometry().height() - window.geometry().height();
    // The panel takes 4500 twips when the screen has room, else what is left, but never under 1500
    // twips. At 96 dpi with a 414-pixel table and 30-pixel frame: 1040 available gives min(300,
    // 596) = 300, and 480 available gives max(min(300, 36), 100) = 100.
    const int panelHeight =
        std::max(std::min(window.twips(4500),
                          window.screen()->availableGeometry().height() - frame - tableHeight),
                 window.twips(1500));
    EXPECT_EQ(window.height(), tableHeight + panelHeight);
    // The panel spans the full width, starting right under the controls.
    EXPECT_EQ(window.hydrograph()->geometry(), QRect(0, tableHeight, window.width(), panelHeight));
    EXPECT_EQ(window.findChild<QWidget*>("cmdExit")->geometry(), exitBefore);
    // The title is checked only by its opening, with the same prefix test used elsewhere.
    EXPECT_EQ(window.hydrograph()->lines().title.rfind("01010000, 5/20/2011 to ", 0), 0u);
    EXPECT_EQ(window.hydrograph()->lines().flowTitle, "Flow");
    // The plot inside the panel, under its title and over its time axis.
    const Rect plot = window.hydrograph()->pictureLayout().plot;
    // The plot leaves more than 20 pixels above it for the title and more than 10 below for the
    // time axis, and it takes over 80% of the panel's width.
    EXPECT_GT(plot.top, 20);
    EXPECT_LT(plot.bottom(), window.hydrograph()->height() - 10);
    EXPECT_GT(plot.width, window.hydrograph()->width() * 0.8);

    // The panel grows with the window; the controls stay.
    window.resize(window.width() + 200, window.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(window.hydrograph()->geometry().width(), window.width());
    EXPECT_EQ(window.findChild<QWidget*>("cmdExit")->geometry(), exitBefore);

    // A failed run takes the picture with the figures.
    testing::writeFile(folder.path("bad.rdb"), "h\r\nh\r\n01\t201105241315\t\t\t\t12,6\r\n");
    window.select(Selection{{folder.path("bad.rdb")}, window.selection().output});
    window.convertClicked();
    EXPECT_TRUE(window.hydrograph()->isHidden());
    EXPECT_EQ(window.height(), tableHeight);

    // So does choosing another source after a good run.
    window.select(Selection{{folder.path("station.rdb")}, window.selection().output});
    window.convertClicked();
    ASSERT_FALSE(window.hydrograph()->isHidden());
    testing::writeFile(folder.path("other.rdb"), "x");
    ui.dialog.answers = {DialogAnswer::choose(folder.path("other.rdb"))};
    window.specifyInputClicked();
    EXPECT_TRUE(window.hydrograph()->isHidden());
}

// On the real widgets: choosing other times in the drop-down takes the figures and the picture
// of the run before; the files written stay, and so do the paths and Convert.
TEST(HydrographPanelTest, AnotherTimesChoiceTakesTheFiguresAndThePicture) {
    testing::ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    // select() and convertClicked() are called directly, so Convert need not be enabled by hand.
    window.select(Selection{{copyOfExample(folder)}, folder.path("out.txt")});
    window.convertClicked();
    ASSERT_EQ(window.findChild<QLineEdit*>("tbMaxFlow")->text(), "66.4");
    ASSERT_FALSE(window.hydrograph()->isHidden());
    auto* times = window.findChild<QComboBox*>("cbTimes");
    // Down on the closed combo moves from index 0 to 1, which is Standard, as the keyboard would.
    QTest::keyClick(times, Qt::Key_Down); // as the person changes it from the keyboard
    ASSERT_EQ(window.shownTimes(), ShownTimes::Standard);
    for (const char* figure : {"tbSkip", "tbStart", "tbEnd", "tbSmallQChange", "tbLargestQChange",
                               "tbMinFlow", "tbMaxFlow"}) {
        EXPECT_EQ(window.findChild<QLineEdit*>(figure)->text(), "") << figure;
    }
    EXPECT_TRUE(window.hydrograph()->isHidden());
    EXPECT_EQ(window.height(), window.twips(6216));
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdConvertFile")->isEnabled());
    EXPECT_EQ(window.findChild<QLineEdit*>("tbInputFile")->text().toStdString(),
              folder.path("station.rdb"));
    // Files already written stay. Only the Date file and the source exist, because VASK was left
    // unchecked.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.txtDate.txt", "station.rdb"}));
    EXPECT_TRUE(ui.messages.empty());
}

// everyControlFits checks that each control's right and bottom edges lie within the minimum size.
// QRect::right() is left + width - 1, so a control that ends exactly at the edge passes.
TEST(HydrographPanelTest, TheWindowNeverShrinksBelowItsControlsNorGrowsPastTheScreen) {
    testing::ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    const auto everyControlFits = [&window] {
        for (const ControlSpec& spec : kControls) {
            const QWidget* const control = window.findChild<QWidget*>(spec.name);
            ASSERT_NE(control, nullptr) << spec.name;
            EXPECT_LE(control->geometry().right(), window.minimumWidth()) << spec.name;
            EXPECT_LE(control->geometry().bottom(), window.minimumHeight()) << spec.name;
        }
    };
    everyControlFits();
    // A request below the minimum is clamped to minimumSize.
    window.resize(50, 50);
    EXPECT_EQ(window.size(), window.minimumSize());
    // On a screen with room for them, the controls need no scrolling to be reached.
    auto* const page = window.findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(page->verticalScrollBar()->isVisible());

    ui.dialog.answers = {DialogAnswer::choose(copyOfExample(folder))};
    window.specifyInputClicked();
    ui.inputAnswers = {"out"};
    window.specifyOutputClicked();
    window.convertClicked();
    ASSERT_FALSE(window.hydrograph()->isHidden());
    everyControlFits();
    const int frame = window.frameGeometry().height() - window.geometry().height();
    // The grown window must fit the screen's available height less the frame, unless its minimum
    // height is larger.
    EXPECT_LE(window.height(), std::max(window.screen()->availableGeometry().height() - frame,
                                        window.minimumHeight()));
    // Shrunk as far as it goes, the panel keeps a height a picture can be read in.
    window.resize(window.width(), 1);
    QApplication::processEvents();
    EXPECT_EQ(window.height(), window.twips(6216) + window.twips(1500));
    EXPECT_EQ(window.hydrograph()->height(), window.twips(1500));
    EXPECT_FALSE(page->verticalScrollBar()->isVisible());
}

TEST(HydrographPanelTest, ZoomsResetsTogglesTheLogAxisAndSavesPngAndSvg) {
    testing::ScratchFolder folder;
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    ui.dialog.answers = {DialogAnswer::choose(copyOfExample(folder))};
    window.specifyInputClicked();
    ui.inputAnswers = {"out"};
    window.specifyOutputClicked();
    window.convertClicked();
    HydrographView* view = window.hydrograph();
    ASSERT_FALSE(view->isHidden());
    QApplication::processEvents();

    // Collects the tick labels, so that layouts before and after zooming can be compared by text.
    const auto labels = [](const std::vector<AxisTick>& ticks) {
        std::vector<std::string> out;
        for (const AxisTick& tick : ticks) {
            out.push_back(tick.label);
        }
        return out;
    };
    // The start of the full time span and its ticks, kept to check that Escape restores them
    // exactly.
    const double fullStart = view->pictureLayout().shown.first;
    const std::vector<std::string> fullTicks = labels(view->pictureLayout().timeTicks);
    // Drag across the middle of the plot: the time axis narrows.
    const Rect plot = view->pictureLayout().plot;
    // The drag runs from 30% to 60% of the plot's width at half its height. The zoomed span must
    // then start later than the full one.
    const QPoint from(static_cast<int>(plot.left + plot.width * 0.3),
                      static_cast<int>(plot.top + plot.height / 2));
    const QPoint to(static_cast<int>(plot.left + plot.width * 0.6), from.y());
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    ASSERT_TRUE(view->zoom().has_value());
    EXPECT_GT(view->pictureLayout().shown.first, fullStart);
    // The ticks are worked out again for the span shown.
    EXPECT_NE(labels(view->pictureLayout().timeTicks), fullTicks);
    EXPECT_GE(view->pictureLayout().timeTicks.size(), 2u);
    // The view needs focus for Escape to reach it and undo the zoom.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->pictureLayout().shown.first, fullStart);
    EXPECT_EQ(labels(view->pictureLayout().timeTicks), fullTicks);
    // A double-click goes back too; a click is no span.
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    ASSERT_TRUE(view->zoom().has_value());
    QTest::mouseDClick(view, Qt::LeftButton, {}, from);
    EXPECT_FALSE(view->zoom().has_value());
    QTest::mouseClick(view, Qt::LeftButton, {}, from);
    EXPECT_FALSE(view->zoom().has_value());

    // On the log axis the example's flows get ticks at 20, 50 and 100.
    view->setLogarithmic(true);
    EXPECT_TRUE(view->logarithmic());
    EXPECT_EQ(labels(view->pictureLayout().flowScale.ticks),
              (std::vector<std::string>{"20", "50", "100"}));

    // The two queued answers are used in order by the two saves, giving one PNG and one SVG file.
    ui.saveAnswers = {folder.path("h.png"), folder.path("h.svg")};
    view->savePictureAs();
    view->savePictureAs();
    ASSERT_EQ(ui.saves.size(), 2u);
    // Asked in the source's folder, where its outputs went.
    EXPECT_EQ(ui.saves[0].defaultText, folder.path("hydrograph.png"));
    // Characters 1 to 3 of a PNG file are the letters "PNG" of its signature; an SVG file ends its
    // root element with "</svg>".
    EXPECT_EQ(testing::readFile(folder.path("h.png")).substr(1, 3), "PNG");
    EXPECT_NE(testing::readFile(folder.path("h.svg")).find("</svg>"), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());

    // Put in place as the outputs are; a target that cannot be written is said and nothing is.
    ui.saveAnswers = {folder.path("missing/h.png")};
    view->savePictureAs();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Save Picture As");
    EXPECT_EQ(ui.messages[0].style, MessageStyle::Critical);
    EXPECT_EQ(ui.messages[0].prompt.rfind("Error 75: Path/File access error: ", 0), 0u)
        << ui.messages[0].prompt;
    EXPECT_NE(ui.messages[0].prompt.find(folder.path("missing/h.png")), std::string::npos);

    // Never over the run's own files: its outputs and its source are refused, naming both.
    const std::string output = window.selection().output;
    const std::string source = window.selection().sources.front();
    for (const auto& [path, what] :
         {std::pair{output, "the VASK input file"}, std::pair{output + "Date.txt", "the Date file"},
          std::pair{source, "the source"}}) {
        // The run wrote the Date file only: the VASK input file's name is kept all the same.
        const auto contents = [](const std::string& file) {
            // A file that does not exist reads as empty. For the unwritten VASK file, the check
            // then also shows that no file appeared.
            return std::filesystem::exists(file) ? testing::readFile(file) : std::string();
        };
        const std::string before = contents(path);
        ui.messages.clear();
        ui.saveAnswers = {path};
        view->savePictureAs();
        ASSERT_EQ(ui.messages.size(), 1u) << what;
        EXPECT_EQ(ui.messages[0].prompt, "Error 75: Path/File access error: '" + path +
                                             "' is the same file as " + what + " '" + path +
                                             "'; nothing written");
        EXPECT_EQ(contents(path), before) << what;
    }
}

// Dropped local files become the selection. A drop that includes a non-file URL, or a drop of a
// folder, gives one message and chooses nothing.
TEST(WindowTest, FilesDroppedOnTheWindowAreChosen) {
    testing::ScratchFolder folder;
    testing::writeFile(folder.path("dropped.rdb"), "x");
    testing::writeFile(folder.path("dropped.csv"), "x");
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    // Sends a drag-enter, which must be accepted, and then the drop with the same MIME data. Any
    // message must come only after processEvents, so no box opens inside the drop event itself.
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        const std::size_t before = ui.messages.size();
        QApplication::sendEvent(&window, &event);
        EXPECT_EQ(ui.messages.size(), before) << "no message box while the drop is under way";
        QApplication::processEvents();
    };
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.path("dropped.rdb"))),
          QUrl("https://example.org/site.rdb")});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt, "Please drop one or more files.");
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.root().string()))});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].prompt, "Error 75: Path/File access error: '" +
                                         folder.root().string() + "': is a folder, not a file");
    // A single good file is chosen without a message.
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.path("dropped.rdb")))});
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(window.findChild<QLineEdit*>("tbInputFile")->text().toStdString(),
              folder.path("dropped.rdb"));
    EXPECT_EQ(window.selection().fileName(), "dropped.rdb");
    // Several at once: all of them, in the order dropped.
    drop({QUrl::fromLocalFile(QString::fromStdString(folder.path("dropped.csv"))),
          QUrl::fromLocalFile(QString::fromStdString(folder.path("dropped.rdb")))});
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(window.findChild<QLineEdit*>("tbInputFile")->text().toStdString(),
              folder.path("dropped.csv") + "; " + folder.path("dropped.rdb"));
    EXPECT_EQ(window.selection().fileName(), "dropped.csv");
}

// As the desktop's "Open With" starts it: the file is chosen as the dialog would choose it.
TEST(WindowTest, AFileGivenAtStartIsChosenAndAMissingOneIsSaidSo) {
    testing::ScratchFolder folder;
    testing::writeFile(folder.path("given.rdb"), "x");
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.openFiles({folder.path("missing.rdb")});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].prompt,
              "Error: Station-List File: \r\nmissing.rdb\r\nDoes Not Exist.");
    EXPECT_EQ(window.selection(), Selection{});
    // A folder is there, and is said to be one.
    window.openFiles({folder.root().string()});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].prompt, "Error 75: Path/File access error: '" +
                                         folder.root().string() + "': is a folder, not a file");
    EXPECT_EQ(ui.messages[1].title, "Error!");
    window.openFiles({folder.path("given.rdb")});
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(window.findChild<QLineEdit*>("tbInputFile")->text().toStdString(),
              folder.path("given.rdb"));
    EXPECT_EQ(window.selection().sources, std::vector<std::string>{folder.path("given.rdb")});
    // Several given are one record: the box shows them joined, its tip whole, one a line.
    testing::writeFile(folder.path("given (1).csv"), "x");
    // Several given files show joined by "; " in the box and one per line in its tool tip, and are
    // kept as sources in the order given.
    window.openFiles({folder.path("given (1).csv"), folder.path("given.rdb")});
    EXPECT_EQ(ui.messages.size(), 2u);
    auto* box = window.findChild<QLineEdit*>("tbInputFile");
    EXPECT_EQ(box->text().toStdString(),
              folder.path("given (1).csv") + "; " + folder.path("given.rdb"));
    EXPECT_EQ(box->toolTip().toStdString(),
              folder.path("given (1).csv") + "\n" + folder.path("given.rdb"));
    EXPECT_EQ(window.selection().sources,
              (std::vector<std::string>{folder.path("given (1).csv"), folder.path("given.rdb")}));
}

// After a long value is set, the cursor sits at position 0, so the box shows the number's start
// rather than its end.
TEST(WindowTest, ALongFigureShowsItsBeginning) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.showFigure(Figure::LongestSkip, "0.0104166666666667");
    EXPECT_EQ(window.findChild<QLineEdit*>("tbSkip")->cursorPosition(), 0);
}

// The real Qt layer: one message box and one input box, answered by a timer as a person would.
void answerNextModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            answerNextModal(answer);
            return;
        }
        answer(modal);
    });
}

// A YesNo box shows no icon, and Qt's standard Yes text carries its access key. Clicking Yes gives
// Answer::Yes; Escape on a Critical box gives Answer::Ok.
TEST(QtUiServicesTest, AMessageBoxShowsItsTextAndAnswersYesOrNo) {
    QWidget parent;
    QtUiServices ui(&parent);
    QString seenTitle;
    QString seenText;
    answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Yes");
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(ui.messageBox("Overwrite?", MessageStyle::YesNo, "Error:"), Answer::Yes);
    EXPECT_EQ(seenTitle, "Error:");
    EXPECT_EQ(seenText, "Overwrite?");

    answerNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ui.messageBox("Stop", MessageStyle::Critical, "Error"), Answer::Ok);
}

// With Answer::No passed as the default, No is both the default and the escape button, so Return
// and Escape both give No. An Information box answers Ok.
TEST(QtUiServicesTest, AQuestionAfterAnErrorHasNoAsItsDefaultAndEscapeButtons) {
    QWidget parent;
    QtUiServices ui(&parent);
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        answerNextModal([key](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
            QTest::keyClick(box, static_cast<Qt::Key>(key));
        });
        EXPECT_EQ(ui.showMessage("Convert again?", MessageStyle::YesNo, "Error", Answer::No),
                  Answer::No);
    }
    answerNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui.messageBox("2 left out.", MessageStyle::Information, "Convert File"), Answer::Ok);
}

// The input box opens with the proposed name filled in. Return in its line edit gives the edited
// text; reject gives an empty string, the same as an empty entry.
TEST(QtUiServicesTest, AnInputBoxReturnsTheTextOnEnterAndNothingOnCancel) {
    QWidget parent;
    QtUiServices ui(&parent);
    answerNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textValue(), "site.rdb.Out.txt");
        EXPECT_EQ(box->labelText(), "Name?");
        box->setTextValue("result");
        QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    EXPECT_EQ(ui.inputBox("Name?", "Specify Output Filename", "site.rdb.Out.txt"), "result");

    answerNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ui.inputBox("Name?", "Specify Output Filename", "x"), "");
}

// A name typed without an extension gets the extension of the selected filter: the first filter
// gives .png and Down in the type combo picks .svg. A typed ".svg" is kept even with PNG selected.
// "fileTypeCombo" and "fileNameEdit" are the child names in Qt's widget-based file dialog.
TEST(QtUiServicesTest, ASavedNameWithoutAnExtensionGetsTheSelectedFiltersOne) {
    testing::ScratchFolder folder;
    QWidget parent;
    QtUiServices ui(&parent);
    struct Case {
        const char* typed;
        bool secondFilter;
        const char* saved;
    };
    for (const Case c : {Case{"pic", false, "pic.png"}, Case{"pic", true, "pic.svg"},
                         Case{"pic.svg", false, "pic.svg"}}) {
        SCOPED_TRACE(c.saved);
        answerNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (c.secondFilter) {
                QTest::keyClick(dialog->findChild<QComboBox*>("fileTypeCombo"), Qt::Key_Down);
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(folder.path(c.typed)));
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(ui.saveFileName("Save Picture As",
                                  "PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg",
                                  "hydrograph.png"),
                  folder.path(c.saved));
    }
}

// The open dialog's type combo shows the six captions exactly as written. Rejecting the dialog
// makes openFileName return an empty result.
TEST(QtUiServicesTest, TheOpenDialogShowsTheSixFilterEntriesAsWritten) {
    testing::ScratchFolder folder;
    QWidget parent;
    QtUiServices ui(&parent);
    QStringList shown;
    QStringList filters;
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        filters = dialog->nameFilters();
        dialog->reject();
    });
    EXPECT_FALSE(ui.openFileName(
        OpenFileRequest{std::string(texts::kOpenTitle), std::string(texts::kInputFilter),
                        std::string(texts::kOpenProposedName), folder.path("")}));
    EXPECT_EQ(shown, (QStringList{"All Files (*.*)", "Text Files(*.txt)", "Data Files (*.dat)",
                                  "RDB Data Files (*.rdb *.rdb.gz)", "CSV Files (*.csv)",
                                  "GeoJSON Files (*.json, *.geojson)"}));
    // Each new form's entry also lists its gzip names.
    ASSERT_EQ(filters.size(), 6);
    // Qt's filter is the caption followed by its patterns in parentheses. For the CSV and GeoJSON
    // entries each pattern is also listed with .gz appended.
    EXPECT_EQ(filters[4], "CSV Files (*.csv) (*.csv *.csv.gz)");
    EXPECT_EQ(filters[5],
              "GeoJSON Files (*.json, *.geojson) (*.json *.geojson *.json.gz *.geojson.gz)");
}

// qtNameFilters reads the "caption|patterns" pairs, turning ";" into spaces inside the
// parentheses. *.* becomes *, so names without a dot match too.
TEST(QtUiServicesTest, TheFilterListKeepsItsTextsAndAllFilesMatchesEveryName) {
    EXPECT_EQ(qtNameFilters("All Files (*.*)|*.*|Text Files(*.txt)|*.txt|RDB Data Files (*.rdb "
                            "*.rdb.gz)|*.rdb;*.rdb.gz"),
              (QStringList{"All Files (*.*) (*)", "Text Files(*.txt) (*.txt)",
                           "RDB Data Files (*.rdb *.rdb.gz) (*.rdb *.rdb.gz)"}));
}

} // namespace
} // namespace zur

namespace zur {
namespace {

// A zero-time timer is posted before exec(), so the click or close runs inside the event loop. In
// both cases exec() must return 0 with no question asked. Each pass makes a new window, so exec()
// runs twice.
TEST(WindowEndTest, ExitAndClosingTheWindowEndTheProgramWithStatusZero) {
    for (const bool byExitButton : {true, false}) {
        ScriptedUiServices ui;
        ConvertWindow window(ui);
        window.show();
        QTimer::singleShot(0, [&] {
            if (byExitButton) {
                window.findChild<QPushButton*>("cmdExit")->click();
            } else {
                window.close();
            }
        });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(ui.messages.empty()) << "no question on the way out";
    }
}

} // namespace
} // namespace zur
