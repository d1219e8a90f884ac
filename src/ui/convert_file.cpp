#include "ui/convert_file.h"

#include "conversion/conversion_run.h"

namespace zur {

void ConvertFile(WindowState& state, WindowView& view, UiServices& ui) {
    const bool vask = view.vaskFileChecked();
    const bool date = view.dateFileChecked();
    if (!vask && !date) {
        ui.messageBox("The VASK file and/or Date file option(s) must be selected",
                      MessageStyle::Critical, "Please select output format:");
        return;
    }
    Result<ConversionResult> result = RunError{};
    {
        BusyPointer busy(ui);
        result =
            runConversion(ConversionRequest{state.strInputFile, state.strOutputFile, vask, date});
        if (result) {
            state.lngRecordCount = result.value().recordCount;
            const FigureTexts& f = result.value().figures;
            view.showFigure(FigureBox::Skip, f.longestSkip);
            view.showFigure(FigureBox::End, f.skipEnd);
            view.showFigure(FigureBox::Start, f.skipStart);
            view.showFigure(FigureBox::SmallQChange, f.smallestChange);
            view.showFigure(FigureBox::LargestQChange, f.largestChange);
            view.showFigure(FigureBox::MinFlow, f.minimumFlow);
            view.showFigure(FigureBox::MaxFlow, f.maximumFlow);
            return;
        }
        // Figures of an earlier file must never stand beside a run that failed.
        for (const FigureBox box : kFigureBoxes) {
            view.showFigure(box, "");
        }
    }
    ui.messageBox(result.error().message(), MessageStyle::Critical, "Error");
}

} // namespace zur
