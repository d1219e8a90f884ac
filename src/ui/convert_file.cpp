// SPDX-License-Identifier: Apache-2.0
#include "ui/convert_file.h"

#include "conversion/conversion_run.h"
#include "ui/ui_texts.h"

#include <string>

namespace zur {

namespace {

// One run from the selection's sources into its output, with the hydrograph always asked for.
// BusyPointer sets the busy pointer here and clears it when the function returns, on failure too.
Result<ConversionResult> convert(const Selection& selection, bool vask, bool date, bool skipMissing,
                                 ShownTimes times, UiServices& ui) {
    BusyPointer busy(ui);
    return runConversion(ConversionRequest{.sourcePaths = selection.sources,
                                           .outputPath = selection.output,
                                           .writeVask = vask,
                                           .writeDate = date,
                                           .skipMissing = skipMissing,
                                           .wantHydrograph = true,
                                           .times = times},
                         ui.files());
}

// Every box listed in kFigures is written, each with the text the run gave for that figure's id.
void showFigures(WindowView& view, const FigureTexts& shown) {
    for (const FigureSpec& figure : kFigures) {
        view.showFigure(figure.id, shown[figure.id]);
    }
}

} // namespace

void convertFile(const Selection& selection, WindowView& view, UiServices& ui) {
    const bool vask = view.vaskFileChecked();
    const bool date = view.dateFileChecked();
    // With neither check box ticked nothing could be written, so no run starts.
    if (!vask && !date) {
        tell(ui, texts::kChooseOutputs);
        return;
    }
    const ShownTimes times = view.shownTimes();
    auto result = convert(selection, vask, date, false, times, ui);
    bool leftOut = false;
    // Only a run refused for readings without a flow value is offered a second try, with
    // skipMissing set. Any other error falls through to the general message below.
    if (!result && result.error().cause == ErrorCause::ReadingWithoutFlow) {
        // Figures of an earlier file must never stand beside a run that failed.
        view.clearFigures();
        // Enter or Esc must not convert: No is the default.
        const Answer again =
            tell(ui, texts::kConvertWithoutMissing, {result.error().message()}, Answer::No);
        if (again != Answer::Yes) {
            return;
        }
        // The retry's result replaces the first one; if it fails too, it is shown below like any
        // other failure.
        result = convert(selection, vask, date, true, times, ui);
        leftOut = true;
    }
    if (!result) {
        view.clearFigures();
        // When the file's times carry no zones, a hint pointing at the Times as written choice is
        // appended to the error.
        const bool timesNeedZones = result.error().cause == ErrorCause::TimesNeedZones;
        tell(
            ui, texts::kRunFailed,
            {result.error().message() + std::string(timesNeedZones ? texts::kTimesAsWritten : "")});
        return;
    }
    showFigures(view, result.value().figures);
    if (result.value().hydrograph) {
        view.showHydrograph(*result.value().hydrograph);
    }
    // Warnings come after the figures and the hydrograph, one message box each.
    for (const std::string& warning : runWarnings(result.value())) {
        tell(ui, texts::kRunWarning, {warning});
    }
    if (leftOut) {
        // The count is the retried run's, and the wording follows it: 1 gives "1 reading without a
        // flow value was left out.", 3 gives "3 readings without a flow value were left out."
        const std::int64_t count = result.value().withoutFlow;
        tell(ui, texts::kLeftOut,
             {std::to_string(count), count == 1 ? "reading" : "readings",
              count == 1 ? "was" : "were"});
    }
}

} // namespace zur
