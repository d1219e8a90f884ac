// SPDX-License-Identifier: Apache-2.0
#pragma once
// Reads a CSV download of the archive's newer services: a header line that names the columns
// (among them "time" and "value"), then a reading a line. Pages saved one after another each
// bring their header line again, whose columns may differ: each is read afresh.
//
// Fields are separated by commas; a field beginning with a quote runs to the next quote that
// is not doubled ("" stands for a quote) and never over a line's end. Comment lines ("#"
// first) are passed over. Blank lines at the end, and directly before a header line, are
// padding; any other blank line is an empty line among the readings.

#include "conversion/service_reading.h"
#include "runtime/line_reader.h"
#include "runtime/run_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace zur {

/// The fields of one CSV line, quotes taken off. A quoted field with a doubled quote is
/// copied into `scratch` (which must not be touched while the fields are in use); every other
/// field is a view of `line`. Error 13 at `lineNumber` for text after a closing quote or a
/// quoted field the line ends in.
Status splitCsvLine(std::string_view line, std::int64_t lineNumber,
                    std::vector<std::string_view>& fields, std::string& scratch);

/// Whether the fields are those of a header line: one is exactly "time" and one "value".
bool isCsvHeader(const std::vector<std::string_view>& fields);
/// False only where isCsvHeader is sure to be: no field of four bytes begins with "t" and none
/// of five with "v". Cheap enough for every line.
bool mayBeCsvHeader(const std::vector<std::string_view>& fields);

/// Every reading of the source, handed to `collector` in file order. Error 9 for a line of
/// another number of fields than its header line, an empty line among the readings or a line
/// over 1 MiB; 13 as splitCsvLine says and as the collector refuses a reading.
Status readCsv(LineReader& reader, ServiceReadingSink& collector);

} // namespace zur
