/*
 * Puts an event's id, type, time and payload under one "data" key, the JSON a webhook delivers.
 */
#include "telephony_sim/provider/webhook_event.h"

namespace zelmo::telsim {

Json WebhookEvent::envelope() const {
    return Json{{"data",
                 {{"id", id.toStdString()},
                  {"event_type", eventType.toStdString()},
                  {"occurred_at", occurredAt.toStdString()},
                  {"payload", payload}}}};
}

}  // namespace zelmo::telsim
