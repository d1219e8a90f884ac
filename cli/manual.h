// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the console program's manual page says beyond its --help, as a help2man include file:
// the synopsis as the usage line shows it, the figures the report prints, the exit statuses and
// the error numbers. Made from the same tables as the help and the report, never kept twice.

#include <string>

namespace zur {

/// The include file's text: sections [SYNOPSIS], [=DESCRIPTION], [FIGURES], [EXIT STATUS] and
/// [ERRORS], in roff.
std::string manualSections();

} // namespace zur
