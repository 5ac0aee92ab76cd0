/*
 * Wraps libzip's reading calls so that each yields at most 256 KiB and failures become exceptions.
 * The stream keeps a plain pointer to its package, which must outlive it because read() reports
 * every chunk there.
 */
#include "zip_entry_stream.h"

#include "xlsx/errors.h"
#include "zip_package.h"

#include <zip.h>

namespace zelmo::xlsx {

namespace {
constexpr qsizetype kChunkSize = 256 * 1024;
}

void ZipEntryStream::FileCloser::operator()(zip_file* file) const {
    zip_fclose(file);
}

ZipEntryStream::ZipEntryStream(ZipPackage& package, zip_file* file, QString name, qint64 bound)
    : m_package(&package), m_file(file), m_name(std::move(name)), m_bound(bound) {}

ZipEntryStream::~ZipEntryStream() = default;
ZipEntryStream::ZipEntryStream(ZipEntryStream&&) noexcept = default;

QByteArray ZipEntryStream::read() {
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    const zip_int64_t got = zip_fread(m_file.get(), chunk.data(), zip_uint64_t(chunk.size()));
    if (got < 0) {
        throw FormatError("part " + m_name.toStdString() + " is damaged: " +
                          zip_error_strerror(zip_file_get_error(m_file.get())));
    }
    // At the end zip_fread() returns 0, which changes no count and leaves the empty chunk that
    // marks the end. A bound may be reached exactly, not passed.
    m_inflated += got;
    if (m_inflated > m_bound) {
        throw LimitError(LimitError::Limit::EntrySize, "part " + m_name.toStdString() + " inflates beyond the bound");
    }
    m_package->consume(got);
    chunk.truncate(qsizetype(got));
    return chunk;
}

}  // namespace zelmo::xlsx
