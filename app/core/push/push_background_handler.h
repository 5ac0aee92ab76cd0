#pragma once

#include "core/push/push_message.h"

#include <QCoroTask>

namespace zelmo {

class Clock;
class PushPlatform;

// What push messaging runs for a message that arrives while the application is in the background:
// for a call push it keeps the telephony metadata (neither answered nor declined yet) and shows the
// system's incoming-call screen; any other push is left alone.
QCoro::Task<> firebaseMessagingBackgroundHandler(PushMessage message, PushPlatform& platform, const Clock& clock);

}  // namespace zelmo
