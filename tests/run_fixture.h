// SPDX-License-Identifier: Apache-2.0
#pragma once
// The smallest source worth converting, and one run of a file to files: what the suites that
// convert real files on each system start from.

#include "conversion/conversion_run.h"
#include "runtime/file_system.h"

#include <string>

namespace zur::testing {

/// A comment, the two header lines and two readings of one station, in CR LF.
inline const std::string kSource = "# c\r\nh1\r\nh2\r\n"
                                   "0123\t201105241315\tx\tx\tx\t10\r\n"
                                   "0123\t201105241330\tx\tx\tx\t12\r\n";

/// `source` converted to the VASK input file `output` and its Date file, as asked.
inline Result<ConversionResult> run(const std::string& source, const std::string& output,
                                    bool vask = true, bool date = true,
                                    FileSystem& fs = systemFileSystem()) {
    return runConversion(
        {.sourcePaths = {source}, .outputPath = output, .writeVask = vask, .writeDate = date}, fs);
}

} // namespace zur::testing
