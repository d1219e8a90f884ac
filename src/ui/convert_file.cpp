#include "ui/convert_file.h"

#include "conversion/conversion_run.h"

#include <string>

namespace zur {

namespace {

Result<ConversionResult> convert(const WindowState& state, bool vask, bool date, bool skipMissing,
                                 UiServices& ui) {
    BusyPointer busy(ui);
    return runConversion(ConversionRequest{.sourcePath = state.strInputFile,
                                           .outputPath = state.strOutputFile,
                                           .writeVask = vask,
                                           .writeDate = date,
                                           .skipMissing = skipMissing,
                                           .wantHydrograph = true});
}

void showFigures(WindowView& view, const FigureTexts& texts) {
    for (const FigureSpec& figure : kFigures) {
        view.showFigure(figure.id, texts[figure.id]);
    }
}

} // namespace

void ConvertFile(WindowState& state, WindowView& view, UiServices& ui) {
    const bool vask = view.vaskFileChecked();
    const bool date = view.dateFileChecked();
    if (!vask && !date) {
        ui.messageBox("The VASK file and/or Date file option(s) must be selected",
                      MessageStyle::Critical, "Please select output format:");
        return;
    }
    auto result = convert(state, vask, date, false, ui);
    bool leftOut = false;
    if (!result && result.error().cause == ErrorCause::ReadingWithoutFlow) {
        // Figures of an earlier file must never stand beside a run that failed.
        view.clearFigures();
        // Enter or Esc must not convert: No is the default.
        const Answer again = ui.showMessage(
            result.error().message() +
                "\r\n\r\nConvert again, leaving out the readings that have no flow value?",
            MessageStyle::YesNo, "Error", Answer::No);
        if (again != Answer::Yes) {
            return;
        }
        result = convert(state, vask, date, true, ui);
        leftOut = true;
    }
    if (!result) {
        view.clearFigures();
        ui.messageBox(result.error().message(), MessageStyle::Critical, "Error");
        return;
    }
    state.lngRecordCount = result.value().recordCount;
    showFigures(view, result.value().figures);
    if (result.value().hydrograph) {
        view.showHydrograph(*result.value().hydrograph);
    }
    if (leftOut) {
        const std::int64_t count = result.value().withoutFlow;
        ui.messageBox(std::to_string(count) + (count == 1 ? " reading" : " readings") +
                          " without a flow value " + (count == 1 ? "was" : "were") + " left out.",
                      MessageStyle::Information, "Convert File");
    }
}

} // namespace zur
