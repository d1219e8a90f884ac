// SPDX-License-Identifier: Apache-2.0
#include "command_line.h"

#include "conversion/output_files.h"
#include "picture.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <vector>

namespace zur {

namespace {

// A whole number and nothing else: no plus sign, space or leftover.
bool readWholeNumber(std::string_view text, int& number) {
    // from_chars accepts a leading minus but no plus sign or space, and requiring the stop at the
    // very end rejects leftovers such as "4x". Negative numbers pass here and are left to the
    // callers' range checks.
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end;
}

bool readSize(std::string_view text, int& width, int& height) {
    // The text splits at its first 'x'. "1200x500" gives 1200 and 500, "x500" fails on the empty
    // width, and "12x5x0" fails because "5x0" has a leftover.
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && readWholeNumber(text.substr(0, x), width) &&
           readWholeNumber(text.substr(x + 1), height);
}

// Below this the title, the legend and the axis labels no longer fit.
constexpr int kMinPlotWidth = 320;
// The two minimums and kMaxPlotSide bound --plot-size, and the inclusive within() checks apply
// them, so 320x200 and 10000x10000 are both accepted.
constexpr int kMinPlotHeight = 200;
constexpr int kMaxPlotSide = 10000;

bool within(int number, int lowest, int highest) {
    return number >= lowest && number <= highest;
}

// The help's lines are at most this long, so that they stay within 80 columns.
constexpr std::size_t kHelpWidth = 57;

// `text` broken at blanks into lines of at most kHelpWidth.
std::string wrapped(std::string_view text) {
    // The text is filled word by word, and lineStart marks where the current output line begins
    // inside `lines`.
    std::string lines;
    std::size_t lineStart = 0;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? "" : text.substr(blank + 1);
        // The current line already holds a word, so the next word needs either a blank or a line
        // break before it.
        if (lines.size() > lineStart) {
            // The current line's length, plus one blank, plus the word, must stay within
            // kHelpWidth. With 50 characters on the line and a 7-letter word, 50+1+7=58 > 57, so
            // the word starts a new line. A word longer than 57 stays whole on a line of its own.
            if (lines.size() - lineStart + 1 + word.size() > kHelpWidth) {
                lines += '\n';
                lineStart = lines.size();
            } else {
                lines += ' ';
            }
        }
        lines += word;
    }
    return lines;
}

// --times' help, naming the window's zones as the table of choices gives them.
const std::string& timesHelp() {
    // This is a function-local static, built on the first call and kept for the program's life, so
    // the reference returned below stays valid for anyone holding it.
    static const std::string help = [] {
        std::string text = "show the readings' times as-given (as written, the default), in "
                           "their zone's standard time, in utc, or at a zone's fixed offset:";
        for (const ShownTimesChoice& choice : shownTimesChoices()) {
            // Only choices of the Fixed kind are named here, each followed by a comma. The other
            // choices are covered by the words already in the sentence.
            if (choice.times.kind() == ShownTimes::Kind::Fixed) {
                text.append(" ").append(choice.word).append(",");
            }
        }
        text += " a daylight name (EDT, ...), GMT or UTC+hh:mm; in both files and every figure; "
                "needs readings with a zone (tz_cd); any case";
        return wrapped(text);
    }();
    return help;
}

// The order of these entries is the order of the option list in the help, the order of options on
// the usage lines, and the order in which findOption tries their spellings. Each handler returns
// an empty string on success or the problem to report.
const std::array kOptions = {
    OptionSpec{"--vask", "", Synopsis::Both, "[--vask]", "--vask",
               "write the VASK input file at OUTPUT",
               [](CommandLine& line, std::string_view) {
                   line.request.writeVask = true;
                   return std::string();
               }},
    OptionSpec{"--date", "", Synopsis::Both, "[--date]", "--date",
               "write the Date file at OUTPUT followed by \"Date.txt\"",
               [](CommandLine& line, std::string_view) {
                   line.request.writeDate = true;
                   return std::string();
               }},
    OptionSpec{"-o --output", "OUTPUT", Synopsis::Join, "-o OUTPUT", "-o, --output OUTPUT",
               "write the outputs at OUTPUT and read every SOURCE, in the\n"
               "order given, as one record: a download's pages and years\n"
               "joined, in time order, each reading once",
               [](CommandLine& line, std::string_view path) {
                   // A second -o is refused rather than replacing the first.
                   if (line.outputGiven) {
                       return std::string("-o names one OUTPUT; it is given twice");
                   }
                   if (path.empty()) {
                       return std::string("-o needs an OUTPUT path");
                   }
                   // Setting outputGiven is what switches parseCommandLine to the form that joins
                   // every SOURCE into one record.
                   line.outputGiven = true;
                   line.request.outputPath = path;
                   return std::string();
               }},
    OptionSpec{"--skip-missing", "", Synopsis::Both, "[--skip-missing]", "--skip-missing",
               "leave out readings without a flow value (empty, or a\n"
               "qualifier such as Ice or Eqp) instead of failing; a ninth\n"
               "line counts them",
               [](CommandLine& line, std::string_view) {
                   line.request.skipMissing = true;
                   return std::string();
               }},
    OptionSpec{"--flow-column", "NAME", Synopsis::Both, "[--flow-column NAME]",
               "--flow-column NAME",
               "take the flow from the column of that name on the\n"
               "column-name line",
               [](CommandLine& line, std::string_view name) {
                   if (name.empty()) {
                       return std::string("--flow-column needs a column name");
                   }
                   line.request.flowColumn = name;
                   return std::string();
               }},
    OptionSpec{"--parameter", "CODE", Synopsis::Both, "[--parameter CODE]", "--parameter CODE",
               "convert the readings of this parameter (five digits, such\n"
               "as 00065, gage height) where the default is discharge,\n"
               "00060: in a CSV or GeoJSON source its readings, in the\n"
               "named layout its column",
               [](CommandLine& line, std::string_view code) {
                   // The code must be exactly five ASCII digits. "0065" and "00065a" both fail.
                   const bool digits = code.size() == 5 && code.find_first_not_of("0123456789") ==
                                                               std::string_view::npos;
                   if (!digits) {
                       return "--parameter takes a code of five digits: " + std::string(code);
                   }
                   line.request.parameter = code;
                   return std::string();
               }},
    OptionSpec{"--station", "ID", Synopsis::Both, "[--station ID]", "--station ID",
               "the station of CSV or GeoJSON readings that name none\n"
               "(a download of a few properties): AGENCY-13037500 or\n"
               "13037500",
               [](CommandLine& line, std::string_view id) {
                   if (id.empty()) {
                       return std::string("--station needs a station");
                   }
                   line.request.station = id;
                   return std::string();
               }},
    OptionSpec{"--times", "WHICH", Synopsis::Both, "[--times as-given|standard|utc|ZONE]",
               "--times WHICH", timesHelp(),
               [](CommandLine& line, std::string_view word) {
                   // An empty result means the word matches none of the accepted spellings.
                   const auto times = shownTimesOfWord(word);
                   if (!times) {
                       return "--times takes as-given, standard, utc, a zone such as EST or "
                              "UTC+hh:mm: " +
                              std::string(word);
                   }
                   line.request.times = *times;
                   return std::string();
               }},
    OptionSpec{"--plot", "PICTURE", Synopsis::Single, "[--plot PICTURE [--plot-size WIDTHxHEIGHT]]",
               "--plot PICTURE",
               "draw the record as a hydrograph into PICTURE, a PNG or\n"
               "SVG file by its extension; with --plot alone, only the\n"
               "figures and the picture are made",
               [](CommandLine& line, std::string_view path) {
                   // A path that is refused leaves picturePath unset, and the parse stops with bad
                   // usage.
                   if (!isPicturePath(std::string(path))) {
                       return "the picture must be a .png or .svg file: " + std::string(path);
                   }
                   line.request.picturePath = path;
                   return std::string();
               }},
    // Shown inside --plot's form on the usage line.
    OptionSpec{"--plot-size", "WIDTHxHEIGHT", Synopsis::None, "", "--plot-size WxH",
               "the picture's size in pixels (default 1200x500, at least\n"
               "320x200)",
               [](CommandLine& line, std::string_view size) {
                   // readSize writes straight into plotWidth and plotHeight. A failure still ends
                   // the parse, so values left half-written are never used. For example, 300x200
                   // parses but fails the 320 minimum width.
                   if (!readSize(size, line.plotWidth, line.plotHeight) ||
                       !within(line.plotWidth, kMinPlotWidth, kMaxPlotSide) ||
                       !within(line.plotHeight, kMinPlotHeight, kMaxPlotSide)) {
                       return std::string("--plot-size takes WIDTHxHEIGHT in pixels, from 320x200 "
                                          "(smaller is unreadable) to 10000x10000");
                   }
                   // plotSizeGiven lets the single-record checks refuse --plot-size when it comes
                   // without --plot.
                   line.plotSizeGiven = true;
                   return std::string();
               }},
    OptionSpec{"--batch", "", Synopsis::Batch, "--batch", "--batch",
               "convert every SOURCE on its own, several at a time; each\n"
               "one's outputs are named as the window proposes: its file\n"
               "name followed by .Out.txt (and .Out.txtDate.txt), in its\n"
               "folder; the report is one tab-separated table, a row per\n"
               "source in the order given",
               [](CommandLine& line, std::string_view) {
                   line.batch = true;
                   return std::string();
               }},
    OptionSpec{"-j --jobs", "N", Synopsis::Batch, "[-j N]", "-j N",
               "with --batch: N conversions at once (default: one per\n"
               "processor)",
               [](CommandLine& line, std::string_view count) {
                   // Any value that passes is between 1 and 1024 and never 0. The non-batch check
                   // in parseCommandLine therefore reads a nonzero jobs as -j having been given.
                   if (!readWholeNumber(count, line.jobs) || !within(line.jobs, 1, 1024)) {
                       return std::string("-j takes a number of conversions at once, 1 to 1024");
                   }
                   return std::string();
               }},
    OptionSpec{"--output-dir", "DIR", Synopsis::Batch, "[--output-dir DIR]", "--output-dir DIR",
               "with --batch: put the outputs in DIR, which must exist",
               [](CommandLine& line, std::string_view folder) {
                   if (folder.empty()) {
                       return std::string("--output-dir needs a folder");
                   }
                   line.outputDir = folder;
                   return std::string();
               }},
    OptionSpec{"-h --help", "", Synopsis::None, "", "-h, --help", "show this text",
               [](CommandLine& line, std::string_view) {
                   // Setting an action other than Convert makes parseCommandLine return at once,
                   // so the remaining arguments are neither read nor checked.
                   line.action = CommandLine::Action::Help;
                   return std::string();
               }},
    OptionSpec{"--version", "", Synopsis::None, "", "--version", "show the version",
               [](CommandLine& line, std::string_view) {
                   line.action = CommandLine::Action::Version;
                   return std::string();
               }},
};

// kProgram's length, together with the lead, sets the indent of every continuation line in the
// synopses.
constexpr std::string_view kProgram = "zurconvert-cli";
constexpr std::string_view kSingleOperands = "SOURCE [OUTPUT]";
constexpr std::string_view kBatchOperands = "SOURCE...";
constexpr std::string_view kJoinOperands = "SOURCE...";
constexpr std::size_t kUsageWidth = 80;

constexpr std::string_view kAbout =
    "Converts a ZUR source file. --vask writes the VASK input file at OUTPUT;\n"
    "--date writes the Date file at OUTPUT followed by \"Date.txt\". The record\n"
    "count and the seven figures are printed, one per line.\n";

constexpr std::string_view kAfterOptions =
    "Both the older layout (station, YYYYMMDDhhmm reading time, flow in field 6) and\n"
    "the layout with named columns (a date column YYYY-MM-DD hh:mm) are read; the\n"
    "file itself says which. A download of several sites, each with its own\n"
    "column-name line, is read block by block; a gzip-compressed source (such as\n"
    "site.rdb.gz) is inflated as it is read, whatever its name.\n"
    "\n"
    "With -o OUTPUT every SOURCE is read, in the order given, as one record: the\n"
    "pages of a download (continuous.csv, continuous (1).csv, ...) and a site's\n"
    "older tab-separated years joined into one VASK input file, put in time order\n"
    "by station, each reading once (of two at one station and time, the later\n"
    "revision). Older years in local time and new ones in UTC join with --times\n"
    "ZONE (--times EST). A SOURCE without readings is passed over with a warning.\n"
    "\n"
    "The picture is put in place with the files: if it cannot be drawn or written,\n"
    "none of them is. No display is needed for it.\n"
    "\n"
    "Exit status: 0 converted, 1 the conversion failed (nothing written) or the\n"
    "report could not be written (the files stay written), 2 bad usage. A batch\n"
    "exits 1 when any source failed; a failed source's outputs are not written and\n"
    "the others convert all the same.\n";

// The help's option list: labels in one column, texts from the next.
constexpr std::size_t kLabelIndent = 2;
constexpr std::size_t kTextColumn = 23;

// One synopsis: the program and the options all share, then on a new line the options of its
// own forms and its operands; options that would pass the usage width go on a further line.
void appendSynopsis(std::string& out, std::string_view lead, std::initializer_list<Synopsis> own,
                    std::string_view operands) {
    // Continuation lines start at this column, under the end of the program name. For "usage: "
    // that is 7 + 14 = 21.
    const std::size_t indent = lead.size() + kProgram.size();
    std::string line = std::string(lead) + std::string(kProgram);
    // Options marked Both open every synopsis, and the synopsis's own kinds follow in the order
    // given.
    std::vector<Synopsis> shown{Synopsis::Both};
    shown.insert(shown.end(), own.begin(), own.end());
    for (const Synopsis wanted : shown) {
        // When the first of the form's own kinds is reached, the shared options are flushed and an
        // indented line begins. In the joining form, Join is not the first kind, so its options
        // continue on the same line as Single's.
        if (wanted == *own.begin() && line.size() > indent) {
            out.append(line).append("\n");
            line.assign(indent, ' ');
        }
        for (const OptionSpec& option : kOptions) {
            if (option.synopsis != wanted || option.usage.empty()) {
                continue;
            }
            // The line is broken before it would pass 80 columns, but never while it holds only
            // the indent, so an over-long option still goes on a line.
            if (line.size() + 1 + option.usage.size() > kUsageWidth && line.size() > indent) {
                out.append(line).append("\n");
                line.assign(indent, ' ');
            }
            line.append(" ").append(option.usage);
        }
    }
    // The operands are appended without a width check and always close the synopsis.
    out.append(line).append(" ").append(operands).append("\n");
}

// Three forms are shown: one SOURCE, several joined with -o, and --batch.
std::string makeUsage() {
    std::string usage;
    appendSynopsis(usage, "usage: ", {Synopsis::Single}, kSingleOperands);
    appendSynopsis(usage, "       ", {Synopsis::Single, Synopsis::Join}, kJoinOperands);
    appendSynopsis(usage, "       ", {Synopsis::Batch}, kBatchOperands);
    return usage;
}

// Whether `arg` is `spelling`, with its value after "=" or (one letter) straight after it.
bool spelledAs(std::string_view arg, std::string_view spelling, bool takesValue,
               std::string_view& attached) {
    // An exact match covers options without a value and options whose value comes in the next
    // argument.
    if (arg == spelling) {
        return true;
    }
    // Only options that take a value can have it glued on. "-hx" therefore matches nothing and is
    // reported as unknown.
    if (!takesValue || !arg.starts_with(spelling)) {
        return false;
    }
    // rest is never empty here, since arg starts with the spelling and is not equal to it.
    const std::string_view rest = arg.substr(spelling.size());
    // With "--plot-size" checked against "--plot", rest is "-size". That is neither '=' nor a
    // two-letter spelling, so the search goes on and later finds --plot-size itself.
    if (rest.front() == '=') {
        attached = rest.substr(1);
        return true;
    }
    // Only two-letter spellings take a value written straight after them, as in "-j4" or "-ofile".
    if (spelling.size() == 2) { // "-j4"
        attached = rest;
        return true;
    }
    return false;
}

const OptionSpec* findOption(std::string_view arg, std::string_view& attached, bool& hasAttached) {
    for (const OptionSpec& option : kOptions) {
        std::string_view spellings = option.spellings;
        while (!spellings.empty()) {
            const std::size_t space = spellings.find(' ');
            const std::string_view spelling = spellings.substr(0, space);
            spellings = space == std::string_view::npos ? "" : spellings.substr(space + 1);
            // attached is cleared before each try, so a spelling that fails leaves no value behind
            // for the next one.
            attached = std::string_view();
            if (spelledAs(arg, spelling, !option.value.empty(), attached)) {
                // An exact match means the value is still to come from the next argument.
                // "--output=" counts as attached with an empty value, which the -o handler then
                // refuses.
                hasAttached = arg != spelling;
                return &option;
            }
        }
    }
    return nullptr;
}

// The result is a fresh CommandLine, so nothing parsed before the problem goes along with it.
CommandLine badUsage(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::BadUsage;
    line.problem = std::move(problem);
    return line;
}

} // namespace

std::span<const OptionSpec> commandLineOptions() {
    return kOptions;
}

// The usage is built once, on first use, and shared by the help and by any caller that reports bad
// usage.
const std::string& usageText() {
    static const std::string usage = makeUsage();
    return usage;
}

std::string helpText() {
    std::string help = usageText();
    help.append("\n").append(kAbout).append("\nOptions:\n");
    for (const OptionSpec& option : kOptions) {
        std::string line(kLabelIndent, ' ');
        line.append(option.helpLabel);
        // A label that reaches the text column gets a line of its own, and its text starts on the
        // next line.
        if (line.size() >= kTextColumn) {
            help.append(line).append("\n");
            line.clear();
        }
        // Labels are padded so that every text starts at column 23. With help lines of at most 57
        // characters, 23 + 57 = 80 columns.
        line.resize(kTextColumn, ' ');
        std::string_view text = option.help;
        // Each '\n' in an option's help starts a continuation line, aligned at the text column.
        while (true) {
            const std::size_t end = text.find('\n');
            line.append(text.substr(0, end));
            help.append(line).append("\n");
            if (end == std::string_view::npos) {
                break;
            }
            text.remove_prefix(end + 1);
            line.assign(kTextColumn, ' ');
        }
    }
    help.append("\n").append(kAfterOptions);
    return help;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    ConversionRequest& request = line.request;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments not starting with '-', a lone "-", and everything after "--" are all taken as
        // paths, in order.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view value;
        bool hasAttached = false;
        const OptionSpec* option = findOption(arg, value, hasAttached);
        if (option == nullptr) {
            return badUsage("unknown option " + arg);
        }
        // A value not glued to its option is the next argument, taken as it stands even when it
        // starts with '-'. "-o -x" sets OUTPUT to "-x".
        if (!option->value.empty() && !hasAttached) {
            if (i + 1 == args.size()) {
                return badUsage(arg + " needs a value");
            }
            value = args[++i];
        }
        // The first problem a handler reports ends the parse. Options already applied are dropped
        // along with it.
        if (std::string problem = option->apply(line, value); !problem.empty()) {
            return badUsage(std::move(problem));
        }
        if (line.action != CommandLine::Action::Convert) {
            return line;
        }
    }
    // The two choices conflict whatever their order on the line, so this is checked only after
    // every argument has been read.
    if (!request.parameter.empty() && !request.flowColumn.empty()) {
        return badUsage("--parameter and --flow-column both choose the flow: give one of them");
    }
    // A picture alone does not count as files, which shapes how many paths each form expects.
    const bool files = request.writeVask || request.writeDate;
    if (line.batch) {
        if (line.outputGiven) {
            return badUsage("-o names the output of one record, not of a batch");
        }
        if (!request.picturePath.empty()) {
            return badUsage("--plot draws one record, not a batch");
        }
        if (!files) {
            return badUsage(std::string(kNoOutputChosen));
        }
        if (paths.empty()) {
            return badUsage("expected at least one SOURCE");
        }
        // A batch keeps its paths in sources and leaves request.sourcePaths empty for the batch to
        // fill for each source.
        line.sources = paths;
        return line;
    }
    // -j and --output-dir are accepted while parsing in any order but are refused here when
    // --batch never came.
    if (line.jobs != 0 || !line.outputDir.empty()) {
        return badUsage("-j and --output-dir go with --batch");
    }
    if (paths.empty()) {
        if (line.outputGiven) {
            return badUsage("expected at least one SOURCE");
        }
        // A picture alone is drawn from one SOURCE and needs no OUTPUT path.
        const bool pictureAlone = !files && !request.picturePath.empty();
        return badUsage(pictureAlone ? "expected a SOURCE path"
                                     : "expected a SOURCE and an OUTPUT path");
    }
    if (line.plotSizeGiven && request.picturePath.empty()) {
        return badUsage("--plot-size needs --plot");
    }
    if (!files && request.picturePath.empty()) {
        return badUsage(std::string(kNoOutputChosen));
    }
    // With -o given, every path is a SOURCE, and they are joined in the order given.
    if (line.outputGiven) {
        if (!files) {
            return badUsage("-o names the VASK input file, which --vask or --date writes");
        }
        request.sourcePaths = paths;
        return line;
    }
    // Without -o, the last positional path is the OUTPUT when files are written. "--vask a.rdb
    // a.txt" reads a.rdb and writes a.txt, while "--plot p.png a.rdb" reads only a.rdb.
    const std::size_t wanted = files ? 2 : 1;
    if (paths.size() < wanted) {
        return badUsage(files ? "expected a SOURCE and an OUTPUT path" : "expected a SOURCE path");
    }
    // Files allow two paths and a picture alone allows one, so "--plot p.png a.rdb b.rdb" is too
    // many.
    if (paths.size() > 2 || (!files && paths.size() > 1)) {
        return badUsage("too many arguments");
    }
    request.sourcePaths = {paths[0]};
    request.outputPath = files ? paths[1] : std::string();
    return line;
}

} // namespace zur
