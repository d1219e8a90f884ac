// SPDX-License-Identifier: Apache-2.0
#include "manual.h"

#include "command_line.h"
#include "conversion/figures.h"
#include "runtime/run_error.h"

#include <cctype>
#include <string_view>

namespace zur {

namespace {

// Text as roff shows it: hyphens as such, backslashes kept, no line taken for a request.
std::string roff(std::string_view text) {
    // roff would take a line beginning with '.' or '\'' as a request, so a zero-width "\&" goes
    // before it. lineStart is true at the start and after each LF. A backslash becomes "\e" and a
    // hyphen "\-", so an option such as --jobs keeps its hyphens.
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) {
            out += "\\&";
        }
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        lineStart = c == '\n';
    }
    return out;
}

// A tagged paragraph: the tag in bold, its text below.
std::string item(std::string_view tag, std::string_view text) {
    // .TP opens a tagged paragraph; .B sets the tag line in bold, and the text follows on the next
    // line.
    return ".TP\n.B " + roff(tag) + "\n" + roff(text) + "\n";
}

// The usage line's synopses without their "usage: " lead, each line otherwise as it stands.
std::string synopsis() {
    // The first synopsis begins "usage: " and later ones are indented by as many spaces, so both
    // leads come off and every synopsis starts at the margin. .nf and .fi keep the lines as they
    // break.
    constexpr std::string_view kLead = "usage: ";
    std::string_view usage = usageText();
    std::string text = "[SYNOPSIS]\n.nf\n";
    while (!usage.empty()) {
        const std::size_t end = usage.find('\n');
        std::string_view line = usage.substr(0, end);
        // With no LF left, the rest is the last line and the loop ends after it.
        usage = end == std::string_view::npos ? std::string_view() : usage.substr(end + 1);
        if (line.starts_with(kLead) || line.starts_with(std::string(kLead.size(), ' '))) {
            line.remove_prefix(kLead.size());
        }
        text += roff(line) + "\n";
    }
    return text + ".fi\n";
}

// What the help says between its usage line and its options.
std::string description() {
    const std::string help = helpText();
    // The description starts one character past the usage text. It runs up to and including the LF
    // before "Options:", since end - start + 1 takes that LF.
    const std::size_t start = usageText().size() + 1;
    const std::size_t end = help.find("\nOptions:\n", start);
    return "[=DESCRIPTION]\n" + roff(help.substr(start, end - start + 1));
}

// A figure's window tip that names the figure first says so after the label only once.
std::string_view meaning(const FigureSpec& figure) {
    std::string_view tip = figure.windowTip;
    const std::size_t colon = tip.find(": ");
    // The label must fill exactly the part before ": ", and letters compare without case. With a
    // label "Peak" and a tip "peak: the highest flow", the tip becomes "the highest flow"; a tip
    // that does not match is kept whole.
    if (colon == figure.label.size()) {
        bool same = true;
        for (std::size_t i = 0; i < colon; ++i) {
            same = same && std::tolower(static_cast<unsigned char>(tip[i])) ==
                               std::tolower(static_cast<unsigned char>(figure.label[i]));
        }
        if (same) {
            tip.remove_prefix(colon + 2);
        }
    }
    return tip;
}

std::string figures() {
    // The intro is written in roff already (\fI, \fR, \fB), so it is not passed through roff().
    std::string text = "[FIGURES]\n"
                       "A conversion prints the record count and the seven figures, one line "
                       "each, as \\fILabel\\fR: \\fIvalue\\fR; a batch's table has a column for "
                       "each, named below in italics. Times are shown as MM/DD/YYYY HH:MM, in the "
                       "times \\fB\\-\\-times\\fR chooses; flows in the source's own unit.\n";
    text += item("Records", "the number of readings converted (batch column records)");
    for (const FigureSpec& figure : kFigures) {
        std::string tip(meaning(figure));
        // The leading label may have been stripped, so the tip's first letter is raised to upper
        // case to begin the sentence.
        tip.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(tip.front())));
        text += ".TP\n.B " + roff(figure.label) + "\n" + roff(tip) + " (batch column \\fI" +
                roff(figure.batchColumn) + "\\fR)\n";
    }
    return text;
}

std::string exitStatuses() {
    // The statuses match what main returns: 0 on success, 1 for a failed conversion or report, 2
    // for bad usage.
    return "[EXIT STATUS]\n" + item("0", "converted; in a batch, every source converted") +
           item("1", "the conversion failed and nothing was written, or the report could not "
                     "be written (the files stay written); in a batch, a source failed (the "
                     "others convert all the same) or the report could not be written") +
           item("2", "bad usage: an unknown option, a missing operand, a value out of range");
}

// The error's name as every message of its number begins.
std::string nameOf(const RunError& error) {
    // The part of the description before its first ':', or the whole description when it has none.
    return error.description.substr(0, error.description.find(':'));
}

std::string errors() {
    // Each entry is built from a sample error of its kind, so its number and name come from the
    // same constructors the messages use. The arguments 1 and "" only fill the line and the path.
    const auto entry = [](const RunError& error, std::string_view meaning) {
        return item(std::to_string(error.number) + " " + nameOf(error), meaning);
    };
    return "[ERRORS]\n"
           "A failure is one line on standard error, \\fBError\\fR \\fInumber\\fR: "
           "\\fIdescription\\fR, naming the line or the file where it lies. The numbers:\n" +
           entry(subscriptOutOfRange(1, ""),
                 "the file is not laid out as a ZUR file: a header or column-definition line "
                 "missing or out of place, no readings at all, a web page or another file "
                 "instead of the data, a file ending inside a reading, or times asked for in "
                 "a zone the file does not give") +
           entry(typeMismatch(1, ""),
                 "a field is not what its column holds (a flow that is no number, a time in "
                 "no known form), or the file is damaged or not text (a gzip file cut short, "
                 "UTF-16, a zip or other binary file)") +
           entry(fileNotFound(""), "the source does not exist, or none was given") +
           entry(accessError(""),
                 "a file cannot be opened, read, written or put in place: the source is a "
                 "folder or a device, an output is refused before anything is written (the "
                 "source itself, a device, read-only), the disk is full, the picture cannot "
                 "be drawn, or the report cannot be written");
}

} // namespace

std::string manualSections() {
    // The sections come in the order the include file lists them.
    return synopsis() + description() + figures() + exitStatuses() + errors();
}

} // namespace zur
