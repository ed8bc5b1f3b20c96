// UTF-8 and UTF-16 text for the Win32 window: the commands speak UTF-8, Windows UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace tarvimek::win32 {

// UTF-8 to UTF-16; a byte that is no part of valid UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace tarvimek::win32
