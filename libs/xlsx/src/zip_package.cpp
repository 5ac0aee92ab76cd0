#include "zip_package.h"

#include "xlsx/errors.h"
#include "zip_entry_stream.h"

#include <zip.h>

namespace zelmo::xlsx {

void ZipPackage::ZipCloser::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipPackage::ZipPackage(QByteArray bytes, const Limits& limits) : m_bytes(std::move(bytes)), m_limits(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw FormatError("cannot read the package");
    }
    // ZIP_CHECKCONS compares every local header with the central directory, which catches most
    // hand-forged archives up front.
    m_archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!m_archive) {
        zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw FormatError("not a ZIP package: " + reason);
    }
    zip_error_fini(&error);
    const zip_int64_t entries = zip_get_num_entries(m_archive.get(), 0);
    if (entries > m_limits.maxEntries) {
        throw LimitError(LimitError::Limit::Entries,
                         "the package has " + std::to_string(entries) + " entries, more than allowed");
    }
}

ZipPackage::~ZipPackage() = default;

ZipEntryStream ZipPackage::open(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // Part names are case-insensitive in the packaging format.
    const zip_int64_t index = zip_name_locate(m_archive.get(), utf8.constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        throw FormatError("the package has no part " + utf8.toStdString());
    }
    // The declared size is refused up front when too large, and then bounds the inflating stream too:
    // an honest archive never exceeds it, and a bomb that understates it is cut off right there.
    qint64 bound = m_limits.maxEntrySize;
    zip_stat_t stat;
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (stat.size > zip_uint64_t(m_limits.maxEntrySize)) {
            throw LimitError(LimitError::Limit::EntrySize, "part " + utf8.toStdString() + " is too large");
        }
        bound = qint64(stat.size);
    }
    zip_file_t* file = zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0);
    if (!file) {
        throw FormatError("cannot open part " + utf8.toStdString() + ": " +
                          zip_error_strerror(zip_get_error(m_archive.get())));
    }
    return ZipEntryStream(*this, file, name, bound);
}

void ZipPackage::consume(qint64 bytes) {
    m_inflated += bytes;
    if (m_inflated > m_limits.maxTotalSize) {
        throw LimitError(LimitError::Limit::TotalSize, "the package inflates to more than allowed");
    }
}

}  // namespace zelmo::xlsx
