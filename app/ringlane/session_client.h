#pragma once

#include "ringlane/model/verto/receive/received_message.h"
#include "ringlane/utils/logging/log_level.h"

#include <QString>

namespace zelmo::ringlane {

// What every part of the session needs of the telephony client: its log, the way to the application
// for errors and server events, and the way to the server for frames.
class SessionClient {
public:
    virtual void log(LogLevel level, const QString& message) const = 0;
    virtual void reportError(qint64 code, const QString& message) = 0;
    // Hands a server event to the application.
    virtual void deliver(const QString& socketMethod, const ReceivedMessage& message) = 0;
    virtual void sendFrame(const QString& frame) = 0;

protected:
    ~SessionClient() = default;
};

}  // namespace zelmo::ringlane
