#pragma once

#include <QHttpServer>

namespace zelmo::telsim {

class TelephonyStandIn;

// The control port's routes for the provider's traffic and text messages:
//   GET  /provider/requests                 the provider API's requests, with what it answered (keys masked)
//   GET  /provider/webhooks                 every webhook attempt: event, payload, status and the gateway's answer
//   POST /provider/messages/inbound         {"from", "to" (one of our numbers), "text", "media_urls" (optional)}:
//                                           a text arrives ("message.received"); answers 202 {"id"}
//   POST /provider/messages/<id>/status     {"status": "sent" | "delivered" | "delivery_failed", "error" (optional)}:
//                                           reports on a sent message now, in place of its automatic events;
//                                           202, 404 for an unknown message, 400 for another status
class MessageControlRoutes {
public:
    MessageControlRoutes() = delete;
    static void add(QHttpServer& http, TelephonyStandIn& standIn);
};

}  // namespace zelmo::telsim
