/*
 * Tells a file's kind from its leading signature bytes, without looking at a name or at the rest
 * of the content. The signatures are tried one after another, and the first match gives both the
 * short name and the MIME type.
 */
#include "base/file_kind.h"

#include <array>

namespace zelmo {

std::optional<FileKind> FileKind::of(const QByteArray& bytes) {
    // Input shorter than the offset gives an empty slice, which matches no signature, so truncated
    // files need no length check.
    const auto at = [&](qsizetype offset, const char* magic) {
        return bytes.mid(offset).startsWith(QByteArray(magic));
    };
    if (at(0, "\x89PNG\r\n\x1a\n")) {
        return FileKind(QStringLiteral("png"), "image/png");
    }
    if (at(0, "\xff\xd8\xff")) {
        return FileKind(QStringLiteral("jpeg"), "image/jpeg");
    }
    if (at(0, "GIF87a") || at(0, "GIF89a")) {
        return FileKind(QStringLiteral("gif"), "image/gif");
    }
    if (at(0, "RIFF") && at(8, "WEBP")) {
        return FileKind(QStringLiteral("webp"), "image/webp");
    }
    if (at(0, "%PDF-")) {
        return FileKind(QStringLiteral("pdf"), "application/pdf");
    }
    // An ISO media file whose major brand is one of HEIF's image brands.
    static constexpr std::array<const char*, 8> kHeifBrands{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    if (at(4, "ftyp")) {
        for (const char* brand : kHeifBrands) {
            if (at(8, brand)) {
                return FileKind(QStringLiteral("heic"), "image/heic");
            }
        }
    }
    return std::nullopt;
}

// An unrecognised file is no picture either.
bool FileKind::isPicture(const std::optional<FileKind>& kind) {
    return kind && kind->name() != QLatin1String("pdf");
}

}  // namespace zelmo
