// SPDX-License-Identifier: Apache-2.0
// The window on a screen smaller than its controls (the offscreen platform given a 640 x 400
// screen): it fits the screen, and its page scrolls so that every control can be reached.

#include "scripted_ui_services.h"
#include "test_support.h"
#include "ui/window_controls.h"
#include "window_qt/convert_window.h"
#include "window_qt/hydrograph_view.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>
#include <gtest/gtest.h>

namespace zur {
namespace {

// The room the window has on its screen, less its frame.
QSize roomOf(const ConvertWindow& window) {
    return window.screen()->availableGeometry().size() -
           (window.frameGeometry().size() - window.geometry().size());
}

// The page keeps the size that holds every control, and scrolls over the whole of it: each
// control, scrolled to, lies in view (the beginning of one wider than the view).
void expectEveryControlReachable(ConvertWindow& window, int pageHeight) {
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* const page = scroll->widget();
    EXPECT_EQ(page->size(), QSize(window.twips(11832), pageHeight));
    const QRect view = scroll->viewport()->rect();
    QScrollBar* const across = scroll->horizontalScrollBar();
    QScrollBar* const down = scroll->verticalScrollBar();
    EXPECT_EQ(across->maximum(), page->width() - view.width());
    EXPECT_EQ(down->maximum(), page->height() - view.height());
    EXPECT_GT(down->maximum(), 0);
    for (const ControlSpec& spec : kControls) {
        SCOPED_TRACE(spec.name);
        QWidget* const control = window.findChild<QWidget*>(spec.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), QRect(window.twips(spec.left), window.twips(spec.top),
                                             window.twips(spec.width), window.twips(spec.height)))
            << "scrolling moves the page, not the controls on it";
        across->setValue(control->x());
        down->setValue(control->y());
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(view.contains(shown.topLeft()));
        if (shown.width() <= view.width()) {
            EXPECT_TRUE(view.contains(shown));
        }
    }
}

TEST(SmallScreenTest, TheWindowFitsTheScreenAndItsPageScrollsToEveryControl) {
    ScriptedUiServices ui;
    ConvertWindow window(ui);
    window.show();
    ASSERT_LT(roomOf(window).width(), window.twips(11832));
    ASSERT_LT(roomOf(window).height(), window.twips(6216));
    // Still opened at its size; it may be made as small as the screen, no smaller.
    EXPECT_EQ(window.size(), QSize(window.twips(11832), window.twips(6216)));
    EXPECT_EQ(window.minimumSize(), roomOf(window));
    window.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), roomOf(window));
    expectEveryControlReachable(window, window.twips(6216));

    // After a conversion the page holds the picture at its smallest readable height too.
    testing::ScratchFolder folder;
    const std::string source = folder.path("station.rdb");
    std::filesystem::copy_file(testing::examplePath("station.rdb"), source);
    ui.dialog.answers = {DialogAnswer::choose(source)};
    window.specifyInputClicked();
    ui.inputAnswers = {"out"};
    window.specifyOutputClicked();
    window.convertClicked();
    ASSERT_FALSE(window.hydrograph()->isHidden());
    window.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), roomOf(window));
    expectEveryControlReachable(window, window.twips(6216) + window.twips(1500));
    EXPECT_EQ(window.hydrograph()->geometry(),
              QRect(0, window.twips(6216), window.twips(11832), window.twips(1500)));
}

} // namespace
} // namespace zur
