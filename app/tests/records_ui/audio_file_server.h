#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace zelmo::test {

// A local HTTP server that answers every GET with one configured reply, optionally held back until
// the test releases it (a download still running when its player closes).
class AudioFileServer : public QObject {
    Q_OBJECT
public:
    AudioFileServer();

    bool listen();
    QUrl url(const QString& pathAndQuery) const;

    int status = 200;
    QByteArray contentType = "audio/wav";
    QByteArray body = QByteArray(2048, 'a');
    bool hold = false;
    // Answers the requests held so far.
    void release();
    QStringList requestedPaths;
    int heldCount() const { return int(m_held.size()); }

private:
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
};

}  // namespace zelmo::test
