#pragma once

#include "base/json.h"

#include <QWebSocketServer>

#include <memory>
#include <vector>

class QWebSocket;

namespace zelmo::supabase::test {

// A minimal realtime server on the loopback interface: records every frame, answers joins (ok with
// one id per binding, 100, 101, ...) and heartbeats unless told not to, and can push frames, drop
// the connection or close it.
class FakePhoenixServer {
public:
    FakePhoenixServer();
    ~FakePhoenixServer();

    // ws://127.0.0.1:<port>; the client appends /realtime/v1/websocket.
    QUrl url() const;

    void push(const Json& frame);
    void dropConnection();
    // Closes the connection as a server going away does: what was pushed before arrives first.
    void closeConnection();
    int connections() const { return m_connections; }

    std::vector<Json> received;
    bool answerHeartbeats = true;
    bool refuseJoins = false;

private:
    void onFrame(QWebSocket* socket, const QString& text);

    QWebSocketServer m_server;
    QWebSocket* m_socket = nullptr;
    int m_connections = 0;
};

}  // namespace zelmo::supabase::test
