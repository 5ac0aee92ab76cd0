/*
 * Passes a state change on in a fixed order: onto the call, then to the callback, and for done and
 * dropped into a detached task that stops the peer's statistics and posts a report. That task
 * holds copies of what it needs, so it does not depend on the call still being there.
 */
#include "ringlane/call_handler.h"

#include "ringlane/call.h"
#include "ringlane/utils/detached_task.h"

namespace zelmo::ringlane {
namespace {

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Everything is taken by value because this coroutine can outlive changeState(); the shared
// pointer keeps the peer alive until the report is posted. Stopping is awaited first, so posting
// starts only after it.
QCoro::Task<> finishCallStatistics(std::shared_ptr<MediaPeer> peer, QString callId, std::optional<QString> callerNumber,
                                   std::optional<QString> destinationNumber, QString state) {
    QCoro::Task<> stopping = peer->stopStats(callId);
    co_await stopping;
    QCoro::Task<> posting = peer->postCallReport(callId, callerNumber, destinationNumber, peer->direction(), state);
    co_await posting;
}

}  // namespace

void CallHandler::changeState(CallState state) {
    if (call) {
        call->callState = state;
    }
    // Read before the callback, which may let go of the call.
    const bool ended = state == CallState::done || state == CallState::dropped;
    std::shared_ptr<MediaPeer> peer = ended && call ? call->peer : nullptr;
    const std::optional<QString> callId = call ? call->callId : std::nullopt;
    const std::optional<QString> callerNumber = call ? unlessEmpty(call->callerNumber) : std::nullopt;
    const std::optional<QString> destinationNumber = call ? unlessEmpty(call->destinationNumber) : std::nullopt;
    if (onCallStateChanged) {
        onCallStateChanged(state);
    }
    // A call that is dropped and later ends reports each time.
    if (peer && callId) {
        // Only locals are used after the callback: this handler is a member of the call and may
        // have gone with it.
        runDetached(finishCallStatistics(std::move(peer), *callId, callerNumber, destinationNumber,
                                         state == CallState::done ? QStringLiteral("done") : QStringLiteral("dropped")),
                    QStringLiteral("Failed to post call report"));
    }
}

}  // namespace zelmo::ringlane
