/*
 * Pins down both directions of the text conversion: malformed input gives an empty result as a
 * whole, and overlong UTF-16 is cut.
 */
#include "host/win32/text_encoding.h"

#include <gtest/gtest.h>

namespace zelmo::host::win32 {
namespace {

TEST(Utf16ToUtf8Test, ConvertsStrictlyAndCutsOverlongText) {
    // Kept in a variable because the table stores only a pointer to its characters.
    const std::wstring overlong(40000, L'a');
    // Some literals are split because a hex escape takes every hex digit that follows: "\xd83d"
    // directly followed by b would read as one longer number.
    const struct {
        const char* name;
        const wchar_t* text;
        std::string expected;
    } cases[] = {
        {"no text", nullptr, ""},
        {"empty", L"", ""},
        {"accented", L"Gr\u00fc\u00dfe", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"surrogate pair", L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", L"a\xd83d" L"b", ""},
        {"unpaired low surrogate", L"\xde00", ""},
        {"past 32,767 units", overlong.c_str(), std::string(32767, 'a')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.text), c.expected) << c.name;
    }
}

TEST(Utf8ToUtf16Test, ConvertsValidTextAndRefusesInvalid) {
    EXPECT_EQ(Utf8ToUtf16("Zelmo Call Center"), L"Zelmo Call Center");
    EXPECT_EQ(Utf8ToUtf16("Gr\xc3\xbc\xc3\x9f" "e"), L"Gr\u00fc\u00dfe");
    // 0xc3 announces a two-byte sequence whose second byte is missing.
    EXPECT_EQ(Utf8ToUtf16("\xc3"), L"");
}

}  // namespace
}  // namespace zelmo::host::win32
