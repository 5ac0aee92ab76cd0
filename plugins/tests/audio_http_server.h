#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A local HTTP/1.1 server for audio tests: fixed replies by path (the query is ignored), byte ranges
// ("Range: bytes=a-b" answers 206), and replies that stall or come without a length. One request per
// connection.
class AudioHttpServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType;  // no header when empty
        QByteArray body;
        bool withLength = true;       // false: no Content-Length, the body ends with the connection
        int stallAfter = -1;          // >= 0: send this many body bytes, then nothing more
    };

    AudioHttpServer();

    void serve(const QString& path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    QUrl url(const QString& pathAndQuery) const;
    // The request lines received ("GET /path?query"), and the Range headers.
    const QStringList& requests() const { return m_requests; }
    const QStringList& ranges() const { return m_ranges; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
    QStringList m_ranges;
};
