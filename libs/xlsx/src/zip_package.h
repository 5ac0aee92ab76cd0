#pragma once

#include "xlsx/limits.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;

namespace zelmo::xlsx {

class ZipEntryStream;

// An in-memory ZIP archive opened read-only with libzip. Tracks how many inflated bytes all entries
// opened from it have produced, so that the total bound holds across parts.
class ZipPackage {
public:
    // Throws FormatError when the bytes are not a ZIP archive, LimitError when it has too many entries.
    ZipPackage(QByteArray bytes, const Limits& limits);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Opens an entry for streaming. Throws FormatError when it is missing or cannot be read, and
    // LimitError when its declared size already exceeds the bound.
    ZipEntryStream open(const QString& name);

    const Limits& limits() const { return m_limits; }
    // Counts inflated bytes against the total bound; throws LimitError past it.
    void consume(qint64 bytes);

private:
    struct ZipCloser {
        void operator()(zip* archive) const;
    };

    QByteArray m_bytes;  // libzip reads from this buffer without copying it
    Limits m_limits;
    std::unique_ptr<zip, ZipCloser> m_archive;
    qint64 m_inflated = 0;
};

}  // namespace zelmo::xlsx
