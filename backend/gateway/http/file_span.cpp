/*
 * Opens a file and hands out one byte range of it in chunks, with a read position that moves on
 * after each call.
 */
#include "http/file_span.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelmo::gateway {

std::shared_ptr<FileSpan> FileSpan::open(const QString& path, qint64 offset, qint64 length) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::shared_ptr<FileSpan>(new FileSpan(descriptor, offset, length));
}

FileSpan::~FileSpan() {
    ::close(m_descriptor);
}

QByteArray FileSpan::next(qint64 max) {
    QByteArray chunk(std::min(max, m_end - m_at), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < chunk.size()) {
        const ssize_t got = ::pread(m_descriptor, chunk.data() + filled, size_t(chunk.size() - filled), off_t(m_at + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 means the file ended before the span did; like a read error, it leaves a
        // shorter or empty chunk, cut to size below.
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    chunk.truncate(filled);
    m_at += filled;
    return chunk;
}

}  // namespace zelmo::gateway
