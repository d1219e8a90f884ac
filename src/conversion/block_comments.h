// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a block's comment lines say of it, as the archive writes them: the site's name after
// the agency and station of its readings ("#  AGENCY 01010000 A RIVER NEAR A TOWN") and the
// description of each series' parameter ("#  69928  00060  Discharge, cubic feet per second"),
// for the picture to name what it shows.

#include <string>
#include <string_view>
#include <vector>

namespace zur {

struct BlockNames {
    std::string siteName;        // empty when no comment names the site
    std::string flowDescription; // empty when no comment describes the flow column
};

/// `agency` and `station` are the block's texts of its first reading; `flowColumn` is the name
/// of its flow column ("69928_00060", or with a statistic "8_00060_00003").
BlockNames namesFromComments(const std::vector<std::string>& comments, std::string_view agency,
                             std::string_view station, std::string_view flowColumn);

} // namespace zur
