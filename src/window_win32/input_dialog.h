// SPDX-License-Identifier: Apache-2.0
#pragma once
// The input box: a small modal dialog of our own with a prompt, one edit, OK and Cancel. Enter
// presses OK and Esc Cancel.

#include <optional>
#include <string>
#include <windows.h>

namespace zur {

/// The text entered, or nothing on Cancel.
std::optional<std::wstring> askText(HWND owner, const std::wstring& prompt,
                                    const std::wstring& title, const std::wstring& defaultText);

} // namespace zur
