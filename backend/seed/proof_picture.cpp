/*
 * Draws a receipt-like picture pixel by pixel and wraps it as a PNG without an image library.
 * proofPicture() asks shade() for each grey level, compresses the rows and frames them with
 * chunk(), which adds the length and checksum the format requires. The same variant gives the same
 * picture.
 */
#include "proof_picture.h"

#include <QtEndian>

#include <array>

namespace zelmo::seed {
namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 280;

quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the checksum covers the four type letters as well.
QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(crc32(typed));
}

// The grey level of one pixel.
char shade(int x, int y, int variant) {
    if (y < 36) {
        return static_cast<char>(0x1F);  // header band
    }
    const int line = (y - 52) / 18;
    const int inLine = (y - 52) % 18;
    // Bars are 7 pixels high and start every 18 from y = 52. The test on y is needed because
    // division rounds towards zero: at y = 40, line is 0 and inLine is -12, which would pass as a
    // bar.
    if (y >= 52 && line < 9 && inLine < 7) {
        const int length = line == 8 ? 150 : 60 + ((line * 37 + variant * 53) % 90);
        if (x >= 16 && x < 16 + length) {
            return static_cast<char>(line == 8 ? 0x20 : 0x9A);
        }
    }
    return static_cast<char>(0xF7);
}

}  // namespace

QByteArray proofPicture(int variant) {
    QByteArray header;
    header += bigEndian(kWidth);
    header += bigEndian(kHeight);
    // The explicit size keeps the zero bytes, at which a plain C string would end.
    header += QByteArray("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no filter method, no interlace
    QByteArray rows;
    rows.reserve((kWidth + 1) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        rows += '\0';  // no filter on this row
        for (int x = 0; x < kWidth; ++x) {
            rows += shade(x, y, variant);
        }
    }
    // qCompress gives a zlib stream after four bytes of length.
    const QByteArray deflated = qCompress(rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", deflated) + chunk("IEND", {});
}

}  // namespace zelmo::seed
