#pragma once

#include "base/json.h"

#include <QString>
#include <QWebSocketServer>

#include <vector>

namespace zelmo::testing {

// The far end of the signalling socket on the loopback interface: keeps every frame it receives.
class SignallingFrameSink {
public:
    SignallingFrameSink();
    ~SignallingFrameSink();

    QString url() const;
    std::vector<Json> withMethod(const QString& method) const;
    // Pumps the event loop until `count` frames of the method arrived.
    bool waitFor(const QString& method, std::size_t count = 1);

    std::vector<Json> frames;

private:
    QWebSocketServer m_server;
};

}  // namespace zelmo::testing
