/*
 * Converts text in two passes: the first call measures the result, the second fills a buffer of
 * exactly that size, and a failure of either gives empty text.
 */
#include "host/win32/text_encoding.h"

#include <windows.h>

#include <cwchar>

namespace zelmo::host::win32 {

namespace {
constexpr int kMaxUnits = 32767;
}

std::string Utf16ToUtf8(const wchar_t* text) {
    if (!text) {
        return {};
    }
    // The explicit length keeps the terminator out of the result: L"ab" counts 2 units and gives 2
    // bytes.
    const int units = static_cast<int>(wcsnlen(text, kMaxUnits));
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size == 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), size, nullptr, nullptr) != size) {
        return {};
    }
    return utf8;
}

std::wstring Utf8ToUtf16(const std::string& text) {
    const int bytes = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    // Empty text also ends here, because the call rejects a length of 0.
    if (size == 0) {
        return {};
    }
    std::wstring utf16(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, utf16.data(), size) != size) {
        return {};
    }
    return utf16;
}

}  // namespace zelmo::host::win32
