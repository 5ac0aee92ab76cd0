#pragma once

#include "base/clock.h"
#include "base/timer.h"
#include "ringlane/call_request_handler.h"
#include "ringlane/model/verto/receive/received_message.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zelmo::ringlane {

// A call the user answered from its push, waiting for its invite: the invite takes the answer when it
// arrives, or the wait runs out and the call counts as cancelled.
class PushAnswerWait {
public:
    // `retire` takes a timer out of service whose own callback may be running.
    PushAnswerWait(Clock& clock, std::function<void(std::unique_ptr<Timer>&)> retire)
        : m_clock(clock), m_retire(std::move(retire)) {}

    // Waits `wait` for the invite, then runs `onTimeout` unless the answer was taken.
    void expect(std::optional<QString> deviceToken, std::chrono::milliseconds wait, std::function<void()> onTimeout);
    // The answer, taken once; none when none waits. The wait ends either way.
    std::optional<CallRequestHandler::PushAnswer> take();

    // The bye the application receives for a pushed call whose invite never came.
    static ReceivedMessage cancelledCallBye(const std::optional<QString>& callId);

private:
    void cancel() { m_retire(m_timer); }

    Clock& m_clock;
    std::function<void(std::unique_ptr<Timer>&)> m_retire;
    bool m_pending = false;
    std::optional<QString> m_deviceToken;
    std::unique_ptr<Timer> m_timer;
};

}  // namespace zelmo::ringlane
