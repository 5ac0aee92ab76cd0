/*
 * Runs a small HTTP server on loopback for tests of webhook delivery. A test queues statuses,
 * points the sender at url() and then inspects the stored deliveries, whose bodies are kept as raw
 * bytes.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace zelmo::telsim {

// Stands in for the gateway's webhook functions: records each delivery and answers the scripted
// statuses, then 200.
class FakeGateway {
public:
    struct Delivery {
        QString function;
        QByteArray timestamp;
        QByteArray signature;
        QByteArray body;
    };

    FakeGateway() {
        m_http.route(QStringLiteral("/functions/v1/<arg>"), QHttpServerRequest::Method::Post,
                     [this](const QString& function, const QHttpServerRequest& request) {
                         deliveries.push_back({function, request.value("telnyx-timestamp"),
                                               request.value("telnyx-signature-hmac-sha256"), request.body()});
                         // Runs after the delivery is stored but before the status is picked, so a
                         // callback that queues a status can still decide the reply to this same
                         // request.
                         if (onDelivery) {
                             onDelivery(deliveries.back());
                         }
                         int status = 200;
                         // Each queued status serves one request: with 500 and 503 queued, the
                         // third delivery gets 200.
                         if (!statuses.empty()) {
                             status = statuses.front();
                             statuses.pop_front();
                         }
                         return QHttpServerResponse(static_cast<QHttpServerResponder::StatusCode>(status));
                     });
        // Without a port argument the system picks a free one, which url() then reports.
        port = static_cast<quint16>(m_http.listen(QHostAddress::LocalHost));
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    quint16 port = 0;
    std::deque<int> statuses;
    std::vector<Delivery> deliveries;
    std::function<void(const Delivery&)> onDelivery;

private:
    QHttpServer m_http;
};

}  // namespace zelmo::telsim
