/*
 * Checks recognition against minimal hand-made headers, including look-alikes and truncated input
 * that must give no kind, and then the picture test for an image, a PDF and no kind.
 */
#include "base/file_kind.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(FileKindTest, ReadsTheKindFromTheFirstBytesOnly) {
    struct Case {
        QByteArray bytes;
        const char* kind;  // "" for none
    };
    // Binary rows pass an explicit length because a plain literal would end at its first zero
    // byte. The "ftyp" literal is split off so that its "f" is not read as part of the hex escape
    // before it.
    const Case cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(16, '\0'), "png"},
        {QByteArray("\xff\xd8\xff\xe0", 4) + "JFIF", "jpeg"},
        {"GIF89a....", "gif"},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
        {QByteArray("\0\0\0\x18" "ftypheic", 12), "heic"},
        {QByteArray("\0\0\0\x18" "ftypmp42", 12), ""},  // a video, not a picture
        {"%PDF-1.7\n", "pdf"},
        {"a text file named .png", ""},
        {"PNG", ""},
        {"", ""},
        {"\x89PNG", ""},  // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const std::optional<FileKind> kind = FileKind::of(c.bytes);
        EXPECT_EQ(kind ? kind->name().toStdString() : std::string(), c.kind);
    }
    EXPECT_TRUE(FileKind::isPicture(FileKind::of("GIF87a")));
    EXPECT_FALSE(FileKind::isPicture(FileKind::of("%PDF-1.4")));
    EXPECT_FALSE(FileKind::isPicture(std::nullopt));
}

}  // namespace
}  // namespace zelmo
