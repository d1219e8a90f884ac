// SPDX-License-Identifier: Apache-2.0
#pragma once
// The one window on Windows: the controls of the window table as the system's own controls,
// placed in pixels at the window's DPI, over the same handlers as every front.

#include "ui/ui_services.h"
#include "ui/window_state.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace zur {

class ConvertWindow final : public WindowView {
public:
    /// With the system's dialogs.
    ConvertWindow();
    /// With the given services, which must outlive the window (tests pass scripted ones).
    explicit ConvertWindow(UiServices& ui);
    ~ConvertWindow() override;
    ConvertWindow(const ConvertWindow&) = delete;
    ConvertWindow& operator=(const ConvertWindow&) = delete;

    HWND handle() const { return window_; }
    /// The hydrograph panel, shown below the controls after a conversion.
    class HydrographPanel& hydrograph() const {
        return *panel_;
    }
    /// The control of the table by its name; nullptr for none.
    HWND control(std::string_view name) const;
    const Selection& selection() const { return selection_; }
    /// The DPI the controls are placed at.
    unsigned dpi() const { return dpi_; }
    /// Converts twips to pixels at the window's DPI.
    int twips(int value) const;

    /// Shows the window and puts the focus in the input box.
    void show(int how = SW_SHOWNORMAL);
    /// A message meant for the window's controls (Tab, Enter, Space) is taken: true if it was.
    bool takeDialogKeys(MSG& message);

    /// Files given when the program started, chosen as "1. Specify Input File" would.
    void openFiles(const std::vector<std::string>& paths);
    void specifyInputClicked();
    void specifyOutputClicked();
    void convertClicked();
    void exitClicked();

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

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void build();
    void layOut(unsigned dpi);
    /// The window resized so that its client area has the size given, its corner kept.
    void resizeClient(int width, int height);
    void command(int id, HWND from);
    void dropped(WPARAM drop);
    void setText(HWND control, const std::string& text);
    bool panelShown() const;
    void placePanel();
    /// The window's smallest size, frame included: every control in view, and a readable
    /// picture when the panel is shown.
    POINT minimumSize() const;

    std::unique_ptr<UiServices> ownUi_;
    UiServices* ui_ = nullptr;
    Selection selection_;
    HWND window_ = nullptr;
    HWND tips_ = nullptr;
    HFONT font_ = nullptr;
    unsigned dpi_ = 96;
    std::vector<HWND> controls_; // in the table's order
    std::unique_ptr<class HydrographPanel> panel_;
    HWND focus_ = nullptr; // where the focus goes back to when the window is activated
    bool quitWhenClosed_ = true;
};

/// Ends the message loop as Exit and the close box do.
int runMessageLoop(ConvertWindow& window);

} // namespace zur
