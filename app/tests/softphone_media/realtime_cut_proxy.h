#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zelmo::testing {

// A relay in front of the gateway for the application's backend client. It passes every connection
// through until `cut`; from then on the realtime sockets are dropped and new ones refused, as a
// network that loses WebSockets while plain requests still go through.
class RealtimeCutProxy : public QObject {
public:
    explicit RealtimeCutProxy(const QUrl& gateway);

    // The address to give the client instead of the gateway's ("" when it could not listen).
    QString url() const;
    void cut();
    // Realtime connections turned away since the cut.
    int refused() const { return m_refused; }

private:
    void accept();
    void route(QTcpSocket* client, const QByteArray& head);

    QUrl m_gateway;
    QTcpServer m_server;
    bool m_cut = false;
    int m_refused = 0;
    QList<QPointer<QTcpSocket>> m_realtime;
};

}  // namespace zelmo::testing
