// SPDX-License-Identifier: Apache-2.0
#pragma once
// ConvertWindow, the one window: its controls at their fixed places, its variables, and the four
// buttons whose Clicks start everything the program does.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zur {

/// Makes the application's default font the largest size, from 8 points down, of the
/// platform's sans-serif at which every caption of the window fits its box.
void useDefaultWindowFont();

class ConvertWindow final : public QWidget, public WindowView {
public:
    /// With the real Qt dialogs.
    ConvertWindow();
    /// With the given services, which must outlive the window (tests pass scripted ones).
    explicit ConvertWindow(UiServices& ui);
    ~ConvertWindow() override;

    const Selection& selection() const { return selection_; }
    /// As if the person had chosen it; for tests that start from a chosen source.
    void select(const Selection& selection);

    /// A file given when the program started, chosen as "1. Specify Input File" would.
    /// Files given when the program started, chosen as one record.
    void openFiles(const std::vector<std::string>& paths);
    void specifyInputClicked();
    void specifyOutputClicked();
    void convertClicked();
    void exitClicked();

    /// Converts twips to pixels at the screen's logical resolution.
    int twips(int value) const;

    // WindowView
    void showInputFile(const std::string& path) override;
    void showOutputFile(const std::string& path) override;
    void enableConvert() override;
    void disableConvert() override;
    bool vaskFileChecked() const override;
    bool dateFileChecked() const override;
    ShownTimes shownTimes() const override;
    void showFigure(Figure figure, const std::string& text) override;
    void showHydrograph(const HydrographLines& lines) override;
    void clearHydrograph() override;
    class HydrographView* hydrograph() const {
        return hydrograph_;
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build();
    /// The size the window may take on its screen, less its frame.
    QSize screenRoom() const;
    void fitMinimumHeight(int pageHeight);
    void placeHydrograph();
    std::unique_ptr<UiServices> ownUi_;
    UiServices& ui_;
    Selection selection_;
    double dpi_ = 96;
    QWidget* content_ = nullptr; // the page that holds every control and the picture

    QLineEdit* inputBox_ = nullptr;
    QString inputTip_; // its tip while no source is chosen
    QLineEdit* outputBox_ = nullptr;
    QCheckBox* dateCheck_ = nullptr;
    QCheckBox* vaskCheck_ = nullptr;
    QPushButton* convertButton_ = nullptr;
    QComboBox* timesList_ = nullptr;
    QLineEdit* figureBoxes_[kFigureCount] = {};
    class HydrographView* hydrograph_ = nullptr;
};

} // namespace zur
