// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the window has chosen, and what its handlers read and change on it.

#include "conversion/figures.h"
#include "conversion/hydrograph.h"
#include "conversion/time_zone.h"

#include <string>
#include <vector>

namespace zur {

/// The sources and the output chosen. The sources shown are the sources used: the folder and
/// name are read from the first one's path, never kept beside it. Several sources are one
/// record, read in the order chosen.
struct Selection {
    std::vector<std::string> sources; // full paths; none until chosen
    std::string output;               // full path of the VASK input file; empty until one is named

    /// The first source's folder with its separator; empty for none.
    std::string folder() const;
    /// The first source's file name without its folder.
    std::string fileName() const;
    /// Every source's path, joined by "; " as the input box shows them.
    std::string shownSources() const;
    bool operator==(const Selection&) const = default;
};

/// The selection once `sources` are chosen: new sources keep no output of the old ones.
Selection withSources(const Selection& selection, const std::vector<std::string>& sources);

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
