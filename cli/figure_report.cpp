#include "figure_report.h"

namespace zur {

std::string figureReport(const ConversionResult& result, bool countWithoutFlow) {
    const FigureTexts& f = result.figures;
    std::string report;
    const auto line = [&report](const char* label, const std::string& value) {
        report.append(label).append(": ").append(value).append("\n");
    };
    line("Records", std::to_string(result.recordCount));
    line("Longest Skip in Record", f.longestSkip);
    line("Skip Start", f.skipStart);
    line("Skip End", f.skipEnd);
    line("Smallest Change in Flow", f.smallestChange);
    line("Largest Change in Flow", f.largestChange);
    line("Min Flow", f.minimumFlow);
    line("Max Flow", f.maximumFlow);
    if (countWithoutFlow) {
        line("Readings without a flow", std::to_string(result.withoutFlow));
    }
    return report;
}

} // namespace zur
