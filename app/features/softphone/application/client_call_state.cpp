/*
 * Wraps a call id in compact JSON text, leaving quotes and escapes to the JSON library.
 */
#include "features/softphone/application/client_call_state.h"

#include "base/json.h"

namespace zelmo {

QString clientStateFor(const QString& clientCallId) {
    Json state = Json::object();
    state["client_call_id"] = clientCallId.toStdString();
    return QString::fromStdString(state.dump());
}

}  // namespace zelmo
