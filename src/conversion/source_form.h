// SPDX-License-Identifier: Apache-2.0
#pragma once
// Which form a source is written in, decided once from its first bytes (after any gzip
// inflation and a UTF-8 byte-order mark), before any line of it is read as a line of that form:
// GeoJSON when the first byte that is not a blank (space, TAB, CR, LF) is "{"; CSV when the
// first line, split as a CSV line, has a field that is exactly "time" and one that is exactly
// "value"; else the tab-separated layouts.

#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <cstddef>
#include <string_view>

namespace zur {

enum class SourceForm {
    Tab,     // the tab-separated layouts (tab_reader.h)
    Csv,     // csv_reader.h
    GeoJson, // geojson_reader.h
};

/// How many of the first bytes the decision looks at, at most.
inline constexpr std::size_t kFormBytes = 4096;

/// The form of a source whose text begins with `firstBytes` (all of it, when shorter than
/// kFormBytes). Error 13 for a binary file: its first bytes hold a NUL, or hold no line end and
/// mostly bytes below 32 other than TAB; never where the first byte that is not a blank is "{".
/// UTF-16 text and packed files are left to the reader, which names them.
Result<SourceForm> sourceFormOf(std::string_view firstBytes);

/// The form of the source of `lines`, before its first line is read. A source whose first
/// bytes cannot be read is taken as tab-separated, so that its reader says so at its first
/// line, as it would for any form.
Result<SourceForm> sourceFormOf(LineReader& lines);

} // namespace zur
