#pragma once

#include "backend_client.h"

#include <QWebSocket>

#include <vector>

namespace zelmo::backend_tests {

// A realtime socket for tests speaking serializer 1.0.0 or 2.0.0. Whatever the version, received
// frames are kept as objects {join_ref, ref, topic, event, payload} (join_ref absent in 1.0.0).
class PhoenixSocket {
public:
    PhoenixSocket(const BackendClient& client, const QString& vsn);

    void send(const Json& joinRef, const Json& ref, const QString& topic, const char* event, const Json& payload);
    // Joins `topic` with the bindings and waits for the reply (and the subscription notice); returns
    // the reply, or null when none came.
    Json join(const QString& topic, const QByteArray& token, const Json& bindings);
    // The first received frame with this event (and ref, when given) after `from`; null when none.
    Json find(const char* event, const Json& ref = nullptr, size_t from = 0) const;
    std::vector<Json> changes() const;

    const bool v2;
    QWebSocket socket;
    std::vector<Json> frames;
    std::vector<QString> raw;
    bool connected = false;
    bool closed = false;
};

}  // namespace zelmo::backend_tests
