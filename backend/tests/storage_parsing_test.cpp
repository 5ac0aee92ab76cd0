/*
 * Runs the range and multipart parsers on literal strings, with no server or stored object
 * involved. The range test walks a table of headers against an object size. The form test parses
 * one full body, then an unnamed part, then inputs that must give no form at all.
 */
#include "storage/byte_range.h"
#include "storage/multipart_form.h"

#include <gtest/gtest.h>

using zelmo::gateway::ByteRange;
using zelmo::gateway::MultipartForm;

namespace {

TEST(ByteRangeTest, ReadsOneRangeAgainstTheObjectSize) {
    using Kind = ByteRange::Kind;
    // Both ends are inclusive. For 10 bytes, "bytes=-3" is the last three, 7 to 9; "-30" asks for
    // more than there is and starts at 0, and "5-99" is cut to end at 9. A well-formed range with
    // nothing to send is Unsatisfiable, while malformed or multiple ranges fall back to Whole.
    const struct {
        const char* header;
        qint64 size;
        Kind kind;
        qint64 first;
        qint64 last;
    } cases[] = {
        {"bytes=0-0", 10, Kind::Part, 0, 0},
        {"bytes=2-", 10, Kind::Part, 2, 9},
        {"bytes=-3", 10, Kind::Part, 7, 9},
        {"bytes=-30", 10, Kind::Part, 0, 9},
        {"bytes=5-99", 10, Kind::Part, 5, 9},
        {"bytes=10-", 10, Kind::Unsatisfiable, 0, -1},
        {"bytes=-0", 10, Kind::Unsatisfiable, 0, -1},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, -1},
        {"bytes=5-2", 10, Kind::Whole, 0, -1},
        {"bytes=0-1,4-5", 10, Kind::Whole, 0, -1},
        {"bytes=+1-2", 10, Kind::Whole, 0, -1},
        {"items=0-1", 10, Kind::Whole, 0, -1},
        {"bytes=x", 10, Kind::Whole, 0, -1},
        {"", 10, Kind::Whole, 0, -1},
    };
    for (const auto& c : cases) {
        const ByteRange range = ByteRange::parse(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        // Bounds are compared for Part only, so the 0, -1 in the other rows is never checked.
        if (c.kind == Kind::Part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
}

TEST(MultipartFormTest, FindsTheFilePartAndFields) {
    // The "--XyY" line differs from the boundary in its last letter and has to stay inside the
    // file. The lower-case header name, and the semicolon and escaped quotes in the filename, must
    // also be read correctly.
    const QByteArray body = "preamble\r\n--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"metadata\"\r\n\r\n{\"a\":1}\r\n"
                            "--XyZ\r\n"
                            "content-disposition: form-data; name=\"file\"; filename=\"a;b \\\"c\\\".wav\"\r\n"
                            "Content-Type: audio/wav\r\n\r\n"
                            "RIFF\r\n--XyY\r\nrest\r\n"
                            "--XyZ--\r\nepilogue";
    const auto form = MultipartForm::parse("multipart/form-data; boundary=\"XyZ\"", body);
    ASSERT_TRUE(form);
    ASSERT_NE(form->file(), nullptr);
    // The line break before the closing delimiter belongs to the delimiter, so the content ends at
    // "rest".
    EXPECT_EQ(form->file()->body, "RIFF\r\n--XyY\r\nrest");
    EXPECT_EQ(form->file()->contentType, "audio/wav");
    EXPECT_EQ(form->file()->filename, QByteArray("a;b \"c\".wav"));
    EXPECT_EQ(form->field("metadata"), "{\"a\":1}");

    // JavaScript clients send the file as an unnamed part.
    const auto unnamed = MultipartForm::parse("Multipart/Form-Data; boundary=b",
                                              "--b\r\nContent-Disposition: form-data; name=\"\"\r\n\r\n\r\n--b--");
    ASSERT_TRUE(unnamed && unnamed->file());
    // An empty file still counts as a file: file() is non-null and its body is empty.
    EXPECT_TRUE(unnamed->file()->body.isEmpty());

    for (const auto& [type, text] : std::initializer_list<std::pair<QByteArray, QByteArray>>{
             {"multipart/form-data", "--b\r\n\r\nx\r\n--b--"},                     // no boundary
             {"multipart/form-data; boundary=b", "--b\r\n\r\nx"},                  // never closed
             {"multipart/form-data; boundary=b", "no delimiter at all"},
             {"application/octet-stream; boundary=b", "--b\r\n\r\nx\r\n--b--"}}) {
        EXPECT_FALSE(MultipartForm::parse(type, text)) << text.constData();
    }
}

}  // namespace
