/*
 * Runs one conversion of the chosen input into the chosen output when at least one output kind is
 * ticked, with the hourglass pointer shown while it runs. A failed run blanks all seven figure
 * boxes and shows the error. A successful run stores the record count in the window state and
 * fills each figure box from the run's figure texts.
 */
#include "window/convert_file.h"

#include "conversion/conversion_run.h"

namespace zur {

void ConvertFile(WindowState& state, WindowView& view, UiServices& ui) {
    // A box counts as ticked only when its value is exactly 1.
    const bool vask = view.vaskFileValue() == 1;
    const bool date = view.dateFileValue() == 1;
    if (!vask && !date) {
        ui.messageBox("The VASK file and/or Date file option(s) must be selected", kStyleCritical,
                      "Please select output format:");
        return;
    }
    ui.setMousePointer(kPointerHourglass);
    const auto result =
        runConversion(ConversionRequest{state.strInputFile, state.strOutputFile, vask, date});
    if (!result) {
        // Figures of an earlier file must never stand beside a run that failed.
        for (const FigureBox box :
             {FigureBox::Skip, FigureBox::End, FigureBox::Start, FigureBox::SmallQChange,
              FigureBox::LargestQChange, FigureBox::MinFlow, FigureBox::MaxFlow}) {
            view.showFigure(box, "");
        }
        // The pointer is restored before the message box, so the hourglass is gone while the
        // message waits for an answer.
        ui.setMousePointer(kPointerDefault);
        ui.messageBox(result.error().message(), kStyleCritical, "Error");
        return;
    }
    // The count is stored only after a successful run; a failed one leaves the earlier count in
    // place.
    state.lngRecordCount = result.value().recordCount;
    const FigureTexts& f = result.value().figures;
    view.showFigure(FigureBox::Skip, f.longestSkip);
    view.showFigure(FigureBox::End, f.skipEnd);
    view.showFigure(FigureBox::Start, f.skipStart);
    view.showFigure(FigureBox::SmallQChange, f.smallestChange);
    view.showFigure(FigureBox::LargestQChange, f.largestChange);
    view.showFigure(FigureBox::MinFlow, f.minimumFlow);
    view.showFigure(FigureBox::MaxFlow, f.maximumFlow);
    ui.setMousePointer(kPointerDefault);
}

} // namespace zur
