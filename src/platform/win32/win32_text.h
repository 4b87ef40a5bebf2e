#pragma once
// UTF-8 <-> UTF-16 conversions for the Windows API (Qt-free).
#include <string>
#include <string_view>

namespace win32 {

// Invalid sequences become U+FFFD; an empty input gives an empty output.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// The text of a Windows error code (FormatMessageW), without the trailing
// line break, e.g. "Access is denied." followed by " (5)".
std::string error_text(unsigned long code);

} // namespace win32
