#pragma once

#include "core/push/native_incoming_call.h"
#include "core/push/push_message.h"

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

class Clock;

// Reading a push that announces a call.
class CallPush {
public:
    // A call push names a call in its "type" (or, without one, its "event_type"), in any case, or
    // carries the telephony SDK's "voice_sdk_id".
    static bool isCallPush(const Json& data);
    // Keeps the push's telephony metadata, when it has the text of one, for the telephony client's
    // next connection, with the user's answer. Gives whether anything was kept: metadata that is not
    // the text of a JSON object is left out.
    static bool storeTelnyxPush(const Json& data, bool accept = false, bool decline = false);
    // The call's id: the first of "call_id", "call_control_id" and "voice_sdk_id" that is there, else
    // the message id, else the current time in milliseconds since the epoch.
    static QString callId(const Json& data, const std::optional<QString>& messageId, const Clock& clock);
    // The incoming-call screen for `message`.
    static NativeIncomingCall incomingCall(const PushMessage& message, const Clock& clock);
};

}  // namespace zelmo
