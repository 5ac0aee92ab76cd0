/*
 * Answers a ping with a fixed "PONG" text and the session id, leaving the envelope and the echoed
 * request id to the base class.
 */
#pragma once

#include "ringlane/model/verto/send/verto_reply.h"

namespace zelmo::ringlane {

// The answer to the server's "telnyx_rtc.ping".
class PongMessage final : public VertoReply {
public:
    PongMessage(Json pingId, QString sessid) : VertoReply(std::move(pingId)), m_sessid(std::move(sessid)) {}

protected:
    Json result() const override {
        Json json;
        json["message"] = "PONG";
        json["sessid"] = m_sessid.toStdString();
        return json;
    }

private:
    QString m_sessid;
};

}  // namespace zelmo::ringlane
