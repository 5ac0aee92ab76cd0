#pragma once

#include "telephony_sim/provider/provider_request.h"
#include "telephony_sim/provider/provider_response.h"

#include <QAbstractHttpServer>
#include <QCoroTask>

#include <functional>

namespace zelmo::telsim {

// The provider API's HTTP port on the loopback interface. Every request, whatever its path or
// method, goes to one handler, whose answer may come later (the connection stays open meanwhile;
// an answer for a client that has gone is dropped). Bodies over `maxBodyBytes` get 413 unread.
class ProviderHttpServer final : public QAbstractHttpServer {
public:
    using Handler = std::function<QCoro::Task<ProviderResponse>(ProviderRequest)>;

    ProviderHttpServer(Handler handler, qint64 maxBodyBytes, QObject* parent = nullptr);

    // The bound port, or 0 when listening failed.
    quint16 listenOnLoopback(quint16 port = 0);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
    qint64 m_maxBodyBytes;
};

}  // namespace zelmo::telsim
