#pragma once

#include <string>

namespace zelmo::host::win32 {

// Strict UTF-16 to UTF-8: no text gives "", text past 32,767 units is cut, and text holding an
// unpaired surrogate gives "" (never a replacement character the engine would pass on).
std::string Utf16ToUtf8(const wchar_t* text);

// UTF-8 to UTF-16 for the system's wide calls; invalid UTF-8 gives "".
std::wstring Utf8ToUtf16(const std::string& text);

}  // namespace zelmo::host::win32
