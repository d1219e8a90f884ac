// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the window has chosen, and what its handlers read and change on it.

#include "conversion/figures.h"
#include "conversion/hydrograph.h"
#include "conversion/time_zone.h"

#include <string>

namespace zur {

/// The source and the output chosen. The source shown is the source used: the folder and name
/// are read from its path, never kept beside it.
struct Selection {
    std::string source; // full path; empty until one is chosen
    std::string output; // full path of the VASK input file; empty until one is named

    /// The source's folder with its separator; empty for none.
    std::string folder() const;
    /// The source's file name without its folder.
    std::string fileName() const;
    bool operator==(const Selection&) const = default;
};

/// The selection once `source` is chosen: a new source keeps no output of the old one.
Selection withSource(const Selection& selection, const std::string& source);

/// What the handlers read and change on the window.
class WindowView {
public:
    virtual ~WindowView() = default;
    virtual void showInputFile(const std::string& path) = 0;
    virtual void showOutputFile(const std::string& path) = 0;
    virtual void enableConvert() = 0;
    virtual void disableConvert() = 0;
    virtual bool vaskFileChecked() const = 0;
    virtual bool dateFileChecked() const = 0;
    /// How the outputs and figures show the readings' times.
    virtual ShownTimes shownTimes() const = 0;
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

/// Shows `after` where `before` was shown: a new source's output box starts empty, Convert
/// waits for an output, and the figures of the old source go.
void showSelection(const Selection& before, const Selection& after, WindowView& view);

/// Another Times choice: the figures and the picture showed the times of the one before, so
/// they go until the next conversion; the files written stay as they are.
void timesChosen(WindowView& view);

} // namespace zur
