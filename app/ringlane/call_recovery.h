#pragma once

#include "base/clock.h"
#include "base/timer.h"
#include "ringlane/model/call_state.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zelmo::ringlane {

class ClientCalls;

// Carries the client's calls across a lost network: the calls in progress are dropped, wait for
// their media with a time-out each (counted from the call's first loss), are active again when their
// media comes back, and end when their time is up.
class CallRecovery {
public:
    struct Hooks {
        // How long a call waits for its media.
        std::function<std::chrono::milliseconds()> timeout;
        // Whether the session was ended on purpose: a time-out is then no longer acted on.
        std::function<bool()> disconnected;
        // Takes a timer out of service whose own callback may be running.
        std::function<void(std::unique_ptr<Timer>&)> retire;
    };

    CallRecovery(Clock& clock, ClientCalls& calls, Hooks hooks);

    // The network went: the calls in progress drop and start waiting.
    void dropActiveCalls();
    // Dropped calls wait for their media again; the time-out of their loss keeps running.
    void markDroppedCallsReconnecting(NetworkReason reason);
    // Once registered again: calls whose media stayed connected through the loss are active again.
    void resumeCallsWithLiveMedia();
    // The call's media is up again, or the call is gone.
    void cancel(const QString& callId);
    void cancelAll();
    bool isWaiting() const { return !m_timers.empty(); }

private:
    void startTimer(const QString& callId);

    Clock& m_clock;
    ClientCalls& m_calls;
    Hooks m_hooks;
    std::map<QString, std::unique_ptr<Timer>> m_timers;
};

}  // namespace zelmo::ringlane
