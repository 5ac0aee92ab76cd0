#pragma once

#include "base/json.h"
#include "ringlane/utils/logging/log_level.h"

#include <QString>

namespace zelmo::ringlane {

class ClientCalls;
class GatewayRegistration;

// Reads the frames the server sends. Empty frames, frames past the size limit and frames that are
// not a JSON object are dropped; frames are never logged, as some carry SDPs and the server's view of
// the session. An error frame becomes an error; a result hands its gateway state to the registration
// and its media-update answer to the call's peer; a request goes back to the client.
class ServerFrameReader {
public:
    class Client {
    public:
        virtual void log(LogLevel level, const QString& message) const = 0;
        virtual void reportError(qint64 code, const QString& message) = 0;
        virtual void onRequest(const Json& frame) = 0;

    protected:
        ~Client() = default;
    };

    ServerFrameReader(GatewayRegistration& gateway, ClientCalls& calls, Client& client)
        : m_gateway(gateway), m_calls(calls), m_client(client) {}
    ServerFrameReader(const ServerFrameReader&) = delete;
    ServerFrameReader& operator=(const ServerFrameReader&) = delete;

    void read(const QString& data);

private:
    void dispatch(const Json& frame);
    void handleResult(const Json& frame);
    void applyMediaUpdate(const Json& body);

    GatewayRegistration& m_gateway;
    ClientCalls& m_calls;
    Client& m_client;
};

}  // namespace zelmo::ringlane
