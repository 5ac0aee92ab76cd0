#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

namespace zelmo::gateway_testing {

// A stand-in for the provider's HTTP API inside the test process, on a free loopback port. It answers
// every request with `status` and {"data": <the request's JSON body>}, either after `delay` (real
// time, for benchmarks) or, with no delay, only when the test calls release(). Paths given a script
// are answered at once with it instead.
class StubProvider final : public QAbstractHttpServer {
public:
    struct Received {
        QString path;
        QByteArray body;
        QByteArray authorization;
    };

    StubProvider();

    QUrl url() const { return m_url; }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setStatus(int status) { m_status = status; }
    void script(const QString& path, int status, const QByteArray& body, const QByteArray& contentType = "application/json") {
        m_scripts.insert(path, {status, body, contentType});
    }
    const QList<Received>& received() const { return m_received; }
    int held() const { return int(m_held.size()); }
    void release();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Held {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
        QByteArray body;
    };
    void answer(Held& held);
    struct Scripted {
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    static void write(QHttpServerResponder& responder, int status, const QByteArray& contentType, const QByteArray& body);

    QUrl m_url;
    std::chrono::milliseconds m_delay{0};
    int m_status = 200;
    QList<Received> m_received;
    std::vector<std::unique_ptr<Held>> m_held;
    QHash<QString, Scripted> m_scripts;
};

}  // namespace zelmo::gateway_testing
