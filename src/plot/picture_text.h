// SPDX-License-Identifier: Apache-2.0
#pragma once
// The picture's texts as UTF-8, whatever the source's bytes were.

#include <cstddef>
#include <string>
#include <string_view>

namespace zur {

/// `bytes` as UTF-8: as they are where they are valid UTF-8, else read as Latin-1, which every
/// byte is (a source's comment lines may be in either).
std::string pictureText(std::string_view bytes);

/// `text` (UTF-8) whole when it has at most `most` bytes, else its beginning and its end with
/// "…" between them, cut between letters, so that names that share a long beginning or a long
/// end stay told apart.
std::string shortenedInTheMiddle(std::string_view text, std::size_t most);

} // namespace zur
