// SPDX-License-Identifier: Apache-2.0
#pragma once
// Gzip files made in memory for the suites and the fuzz targets.

#include <string>
#include <string_view>
#include <vector>

namespace zur::testing {

/// One gzip member of `text`; with `headerCrc`, its header carries a CRC of its own (and a
/// name, which that CRC covers).
std::string gzipMember(std::string_view text, bool headerCrc = false);

/// One gzip member per text, appended in order, as `cat a.gz b.gz` makes them.
std::string gzipMembers(const std::vector<std::string_view>& texts);

} // namespace zur::testing
