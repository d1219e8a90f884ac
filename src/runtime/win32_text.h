// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the two Windows implementation files share: paths and texts turned between the program's
// UTF-8 and the system's UTF-16, and the system's error codes as errno values.

#include <string>
#include <string_view>

namespace zur {

std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);
/// `utf8` as a path for the wide calls: a long one made absolute behind "\\?\", which lifts the
/// 260-character limit.
std::wstring win32Path(const std::string& utf8);
/// Sets errno for a GetLastError() code and returns it.
int setErrnoFromWin32(unsigned long error);

} // namespace zur
