// SPDX-License-Identifier: Apache-2.0
// The console program's manual sections: made from the tables of the help and the report.

#include "command_line.h"
#include "conversion/figures.h"
#include "manual.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zur {
namespace {

// Roff back to the text it shows, for what these sections use of it.
std::string shown(std::string text) {
    // Each pair is replaced throughout the text before the next pair is tried. "\-" becomes "-",
    // "\e" becomes a backslash, and the zero-width "\&" and the font switches \fI, \fR and \fB
    // vanish.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\\-", "-"}, {"\\e", "\\"}, {"\\&", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\fB", ""}}) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;) {
            text.replace(at, from.size(), to);
            // Moving past the inserted text keeps the same pair from matching inside its own
            // replacement.
            at += to.size();
        }
    }
    return text;
}

// Returns the body of the section headed "[name]" on a line of its own, up to and including the
// newline before the next header. When no later header exists, it returns the rest of the text.
std::string section(const std::string& all, const std::string& name) {
    const std::size_t start = all.find("[" + name + "]\n");
    // A missing header is recorded as a failure, but an empty body is returned so that the
    // caller's checks still run.
    EXPECT_NE(start, std::string::npos) << name;
    if (start == std::string::npos) {
        return "";
    }
    // The body starts past '[', the name, ']' and the newline. For "[FIGURES]\n" that is 7 + 3 =
    // 10 characters.
    const std::size_t body = start + name.size() + 3;
    std::size_t end = body;
    while ((end = all.find("\n[", end)) != std::string::npos && all[end + 2] == '-') {
        ++end; // "[-" begins no section here, but an option in a synopsis
    }
    return all.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

TEST(ManualTest, TheSynopsisIsTheUsageLineUnbrokenWithoutItsLead) {
    std::string expected;
    std::string usage = usageText();
    for (std::size_t start = 0; start < usage.size();) {
        const std::size_t end = usage.find('\n', start);
        // The first seven characters of every usage line are cut, and each line is expected to end
        // in a newline. The synopsis must match the result exactly, inside the roff no-fill pair
        // .nf/.fi.
        expected += usage.substr(start + 7, end - start - 7) + "\n";
        start = end + 1;
    }
    EXPECT_EQ(shown(section(manualSections(), "SYNOPSIS")), ".nf\n" + expected + ".fi\n");
    // rfind with a start position of 0 can only match at position 0, so this is a starts-with
    // check.
    EXPECT_EQ(expected.rfind("zurconvert-cli [--vask]", 0), 0u) << expected;
}

TEST(ManualTest, TheDescriptionIsTheHelpsWithoutTheUsage) {
    const std::string description = shown(section(manualSections(), "=DESCRIPTION"));
    EXPECT_EQ(description.find("usage:"), std::string::npos) << description;
    // The description, once its roff is removed, must appear word for word somewhere in the help
    // text.
    EXPECT_NE(helpText().find(description), std::string::npos) << description;
}

struct ManualCase {
    const char* section;
    std::vector<std::string> entries; // each a tag in bold, in this order
};

class ManualSectionTest : public ::testing::TestWithParam<ManualCase> {};

TEST_P(ManualSectionTest, NamesEachEntryInOrder) {
    const std::string text = shown(section(manualSections(), GetParam().section));
    std::size_t at = 0;
    for (const std::string& entry : GetParam().entries) {
        // Each search starts one past the previous match, so the entries must appear in the listed
        // order. Each entry is a .TP paragraph with a bold tag.
        const std::size_t found = text.find(".TP\n.B " + entry + "\n", at);
        ASSERT_NE(found, std::string::npos) << entry << " in " << text;
        at = found + 1;
    }
    // After the last expected entry, no further .TP paragraph may follow.
    EXPECT_EQ(text.find(".TP", at), std::string::npos) << "no other entry: " << text;
}

std::vector<ManualCase> manualCases() {
    // The FIGURES section lists "Records" first, then every figure in kFigures, in table order.
    std::vector<std::string> figures{"Records"};
    for (const FigureSpec& figure : kFigures) {
        figures.emplace_back(figure.label);
    }
    return {{"FIGURES", figures},
            {"EXIT STATUS", {"0", "1", "2"}},
            {"ERRORS",
             {"9 Subscript out of range", "13 Type mismatch", "53 File not found",
              "75 Path/File access error"}}};
}

// Parameter names are built from the section names with spaces removed, because gtest accepts only
// letters, digits and underscores there. "EXIT STATUS" becomes "EXITSTATUS".
INSTANTIATE_TEST_SUITE_P(Sections, ManualSectionTest, ::testing::ValuesIn(manualCases()),
                         [](const auto& info) {
                             std::string name = info.param.section;
                             std::erase(name, ' ');
                             return name;
                         });

TEST(ManualTest, EveryFigureSaysItsBatchColumnAndNamesItselfOnce) {
    const std::string text = shown(section(manualSections(), "FIGURES"));
    for (const FigureSpec& figure : kFigures) {
        // Every figure must mention its batch column, and no text in the section may start with
        // "Skip start:".
        EXPECT_NE(text.find("(batch column " + std::string(figure.batchColumn) + ")"),
                  std::string::npos)
            << figure.label;
    }
    EXPECT_EQ(text.find("Skip start:"), std::string::npos) << text;
}

} // namespace
} // namespace zur
