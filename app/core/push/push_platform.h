#pragma once

#include "core/push/native_incoming_call.h"

#include <QCoroTask>

namespace zelmo {

// The mobile side of push messaging that the background handler needs: starting the push platform
// in a process that push messaging woke, and showing the system's incoming-call screen. The desktop
// has neither, so nothing there implements it.
class PushPlatform {
public:
    virtual ~PushPlatform() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> showIncomingCall(NativeIncomingCall call) = 0;
};

}  // namespace zelmo
