#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip_file;

namespace zelmo::xlsx {

class ZipPackage;

// One entry of a ZipPackage, inflated chunk by chunk. Every chunk is counted against the entry's
// bound and the package's total bound before it is handed out, so an entry that inflates beyond
// either is refused after at most one chunk too many, never after inflating it all.
class ZipEntryStream {
public:
    ZipEntryStream(ZipPackage& package, zip_file* file, QString name, qint64 bound);
    ~ZipEntryStream();
    ZipEntryStream(ZipEntryStream&&) noexcept;
    ZipEntryStream& operator=(ZipEntryStream&&) = delete;

    // The next chunk of inflated bytes; empty at the end of the entry. Throws FormatError on a
    // damaged entry (bad CRC, bad deflate data) and LimitError past a bound.
    QByteArray read();
    const QString& name() const { return m_name; }

private:
    struct FileCloser {
        void operator()(zip_file* file) const;
    };

    ZipPackage* m_package;
    std::unique_ptr<zip_file, FileCloser> m_file;
    QString m_name;
    qint64 m_bound;
    qint64 m_inflated = 0;
};

}  // namespace zelmo::xlsx
