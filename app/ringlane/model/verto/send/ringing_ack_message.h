#pragma once

#include "ringlane/model/verto/send/verto_reply.h"

namespace zelmo::ringlane {

// The acknowledgement of the server's "telnyx_rtc.ringing".
class RingingAckMessage final : public VertoReply {
public:
    explicit RingingAckMessage(Json ringingId) : VertoReply(std::move(ringingId)) {}

protected:
    Json result() const override { return Json{{"method", "telnyx_rtc.ringing"}}; }
};

}  // namespace zelmo::ringlane
