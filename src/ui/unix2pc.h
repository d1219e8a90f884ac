#pragma once
// Line-break normalizing: every CR LF pair, lone CR and lone LF becomes CR LF.

#include <string>

namespace zur {

/// Rewrites the text in place; every other character stays, in order.
void Unix2PC(std::string& strInstr);

} // namespace zur
