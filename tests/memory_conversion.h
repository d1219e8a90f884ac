// SPDX-License-Identifier: Apache-2.0
#pragma once
// The whole conversion of bytes already in memory, the outputs kept as strings: what the suites
// and the fuzz targets convert, with no file in between.

#include "conversion/source_pass.h"

#include <string>
#include <string_view>

namespace zur {

struct MemoryConversion {
    ConversionResult pass;
    std::string vask;
    std::string date;
};
/// With `options.streamInOrder`, a record that turns out not to be in order is converted again,
/// its readings kept (and the summary, if any, made afresh), as a run does.
Result<MemoryConversion> convertBytes(std::string_view source, const PassOptions& options = {});

} // namespace zur
