// SPDX-License-Identifier: Apache-2.0
// A GoogleTest main for suites that need a QApplication; the offscreen platform unless the
// caller chose another.

#include "window_qt/convert_window.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    zur::useDefaultWindowFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
