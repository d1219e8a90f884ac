#pragma once
// The window's own variables, shared by its handlers; all texts start empty, the count at 0.

#include "conversion/figures.h"
#include "conversion/hydrograph.h"

#include <cstdint>
#include <string>

namespace zur {

struct WindowState {
    std::string strInputFile;  // full path of the source file
    std::string strInputTitle; // the source file's name without its folder
    std::string strFolder;     // folder of the source file, ending in "/"; the output folder too
    std::string strOutputName; // the output name as entered, with its ".txt"
    std::string strOutputFile; // full path of the VASK input file
    std::int64_t lngRecordCount = 0;
};

/// What the handlers read and change on the window besides its variables.
class WindowView {
public:
    virtual ~WindowView() = default;
    virtual void showInputFile(const std::string& path) = 0;
    virtual void showOutputFile(const std::string& path) = 0;
    virtual void enableConvert() = 0;
    virtual void disableConvert() = 0;
    virtual bool vaskFileChecked() const = 0;
    virtual bool dateFileChecked() const = 0;
    virtual void showFigure(Figure figure, const std::string& text) = 0;
    /// The picture of the record converted last, or none.
    virtual void showHydrograph(const HydrographLines& lines) = 0;
    virtual void clearHydrograph() = 0;

    /// The seven figures and the picture gone: they belong to one source's last run.
    void clearFigures() {
        for (const FigureSpec& figure : kFigures) {
            showFigure(figure.id, "");
        }
        clearHydrograph();
    }
};

} // namespace zur
