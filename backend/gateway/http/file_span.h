#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace zelmo::gateway {

// A part of a file sent as a reply's body: opened where the reply is made, read a chunk at a time by
// the thread writing it as the client takes it, so a large file is never held whole. Reads the
// descriptor at explicit offsets, so any one thread may use it.
class FileSpan {
public:
    // The file's `length` bytes from `offset`; null when it cannot be opened.
    static std::shared_ptr<FileSpan> open(const QString& path, qint64 offset, qint64 length);
    ~FileSpan();
    FileSpan(const FileSpan&) = delete;
    FileSpan& operator=(const FileSpan&) = delete;

    qint64 length() const { return m_length; }
    // The next at most `max` bytes; empty at the end, and when the file can no longer be read.
    QByteArray next(qint64 max);

private:
    FileSpan(int descriptor, qint64 offset, qint64 length) : m_descriptor(descriptor), m_at(offset), m_end(offset + length), m_length(length) {}

    const int m_descriptor;
    qint64 m_at;
    const qint64 m_end;
    const qint64 m_length;
};

}  // namespace zelmo::gateway
