// SPDX-License-Identifier: Apache-2.0
#pragma once
// A CSV source read in large blocks whose lines are parsed on a few threads side by side, the
// readings then handed on in file order on the calling thread. A quoted field never runs past
// its line's end, so a block that ends at a line feed holds whole lines, and what a line is
// does not hang on those before it, except for the header line in force: a block is parsed
// under the first header line of the source (pages saved one after another bring the same one
// again) and, where the header in force at its start turns out to be another, read again line
// by line. Whatever a block's parse is not sure of (a comment, a blank line, a doubled quote, a
// line that does not fit its header, a line over 1 MiB) is left from there to the line-by-line
// way, which tells the same as reading the whole source so would.

#include "conversion/service_reading.h"
#include "runtime/line_blocks.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

namespace zur {

using CsvBlocks = LineBlocks;

/// As readCsv(): every reading of the source, handed to `sink` in file order, errors as it says.
/// `reader` has given no line yet.
Status readCsvInBlocks(LineReader& reader, ServiceReadingSink& sink, const CsvBlocks& blocks);

} // namespace zur
