// SPDX-License-Identifier: Apache-2.0
#include "figure_report.h"

#include <cerrno>
#include <cstring>

namespace zur {

// Each line reads "Label: value"; the figures come in the order of kFigures, and result.figures is
// looked up by each figure's id.
std::string figureReport(const ConversionResult& result, bool countWithoutFlow) {
    std::string report;
    const auto line = [&report](std::string_view label, const std::string& value) {
        report.append(label).append(": ").append(value).append("\n");
    };
    line("Records", std::to_string(result.recordCount));
    for (const FigureSpec& figure : kFigures) {
        line(figure.label, result.figures[figure.id]);
    }
    // The caller passes whether such readings were to be left out, so the count shows only when it
    // means something.
    if (countWithoutFlow) {
        line("Readings without a flow", std::to_string(result.withoutFlow));
    }
    return report;
}

std::string failureReport(const RunError& error) {
    std::string text = error.message();
    // Two causes get a hint naming the option that avoids them; any other error is reported as its
    // message alone.
    if (error.cause == ErrorCause::ReadingWithoutFlow) {
        text += "; --skip-missing leaves such readings out";
    } else if (error.cause == ErrorCause::TimesNeedZones) {
        text += "; --times as-given shows them as written";
    }
    return text;
}

// An errno of 0 is reported as EIO, so the line always names a cause.
std::string reportWriteFailure(int error) {
    return accessError(std::string("cannot write the report to standard output: ") +
                       std::strerror(error != 0 ? error : EIO))
               .message() +
           "\n";
}

} // namespace zur
