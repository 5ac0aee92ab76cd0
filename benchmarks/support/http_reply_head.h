#pragma once

#include <QByteArray>

#include <optional>

// Takes the first whole HTTP/1.1 reply (its head and a Content-Length body) off the front of `buffer`
// and gives its head in lower case; none, and `buffer` untouched, while the reply is still arriving.
inline std::optional<QByteArray> takeReplyHead(QByteArray& buffer) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return std::nullopt;
    }
    QByteArray head = buffer.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    if (buffer.size() < end + 4 + length) {
        return std::nullopt;
    }
    buffer.remove(0, end + 4 + length);
    return head;
}
