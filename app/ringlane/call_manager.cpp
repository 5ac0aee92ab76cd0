/*
 * Tracks which call is current and which calls are on hold. registerCall() hooks into a call's
 * handler, so that held and active states update the held list, while the other methods move calls
 * between the two places and announce the result through the callbacks. The list is in the order
 * of holding, and the call at its back is the one resumed when the current call ends. Calls are
 * compared by id, not by pointer.
 */
#include "ringlane/call_manager.h"

#include "ringlane/call.h"
#include "ringlane/utils/logging/global_logger.h"

#include <algorithm>

namespace zelmo::ringlane {
namespace {

QString idOf(const Call& call) {
    return call.callId.value_or(QString());
}

}  // namespace

void CallManager::registerCall(const CallPtr& call) {
    const QString id = idOf(*call);
    // Registering twice would wrap the hook around itself and handle each state twice.
    if (m_registeredCallIds.contains(id)) {
        GlobalLogger::d(QStringLiteral("Call already registered: ") + id);
        return;
    }
    m_registeredCallIds.insert(id);
    // The hook is stored inside the call, so a shared pointer here would form a cycle and the call
    // would never be freed.
    std::weak_ptr<Call> weak = call;
    // Wraps the callback found at registration, which still runs first. Replacing
    // onCallStateChanged afterwards would drop this hook. It also captures the manager, which must
    // therefore outlive the state changes of the calls it registered.
    call->callHandler.onCallStateChanged = [this, weak, previous = std::move(call->callHandler.onCallStateChanged)](
                                               CallState state) {
        if (previous) {
            previous(state);
        }
        if (const CallPtr followed = weak.lock()) {
            onCallStateChanged(followed, state);
        }
    };
}

void CallManager::onCallStateChanged(const CallPtr& call, CallState state) {
    if (state == CallState::held) {
        addHeldCall(call);
    } else if (state == CallState::active && call->callId) {
        if (removeHeldCalls(*call->callId)) {
            publishHeldCalls();
        }
    }
}

void CallManager::addHeldCall(const CallPtr& call) {
    const QString id = idOf(*call);
    // A call can arrive here twice for one hold, through its hook and from
    // holdCurrentAndAcceptIncoming(); it is listed and published once.
    const bool listed = std::any_of(m_heldCalls.begin(), m_heldCalls.end(),
                                    [&](const CallPtr& held) { return idOf(*held) == id; });
    if (!listed) {
        m_heldCalls.push_back(call);
        publishHeldCalls();
    }
}

bool CallManager::removeHeldCalls(const QString& callId) {
    const auto removed = std::erase_if(m_heldCalls, [&](const CallPtr& held) { return idOf(*held) == callId; });
    return removed > 0;
}

// The call leaves the held list before it is announced as current. The call it replaces is neither
// held nor ended here.
void CallManager::setCurrentCall(const CallPtr& call) {
    removeHeldCalls(idOf(*call));
    replaceCurrentCall(call);
    publishHeldCalls();
}

void CallManager::unregisterCall(const QString& callId) {
    m_registeredCallIds.remove(callId);
    removeHeldCalls(callId);
    if (m_currentCall && idOf(*m_currentCall) == callId) {
        replaceCurrentCall(nullptr);
    }
    publishHeldCalls();
}

CallManager::CallPtr CallManager::getLastHeldCall() const {
    return m_heldCalls.empty() ? nullptr : m_heldCalls.back();
}

void CallManager::endCurrentAndUnholdLast(const QString& callId) {
    unregisterCall(callId);
    unholdLastHeldCall();
}

CallManager::CallPtr CallManager::holdCurrentAndAcceptIncoming(const QString& callId,
                                                               const std::function<CallPtr(const QString&)>& accept) {
    if (m_currentCall && !m_currentCall->onHold()) {
        // This copy keeps the call alive even if a callback during the hold replaces
        // m_currentCall.
        const CallPtr current = m_currentCall;
        current->onHoldUnholdPressed();
        addHeldCall(current);
    }
    // Runs only after the current call was put on hold. A null result leaves m_currentCall as it
    // was.
    CallPtr accepted = accept(callId);
    if (accepted) {
        replaceCurrentCall(accepted);
    }
    return accepted;
}

// With A current and B, C held, a bye for A makes C current and leaves B held; a bye for B only
// shortens the list to C.
void CallManager::onByeReceived(const QString& callId) {
    if (m_currentCall && idOf(*m_currentCall) == callId) {
        replaceCurrentCall(nullptr);
        unholdLastHeldCall();
    } else if (removeHeldCalls(callId)) {
        publishHeldCalls();
    }
}

void CallManager::unholdLastHeldCall() {
    const CallPtr last = getLastHeldCall();
    if (!last) {
        return;
    }
    // The press is a toggle, so this relies on listed calls being on hold. A registered call's
    // hook may already have taken it off the list, and the removal below then finds nothing.
    last->onHoldUnholdPressed();
    removeHeldCalls(idOf(*last));
    replaceCurrentCall(last);
    publishHeldCalls();
}

void CallManager::replaceCurrentCall(CallPtr call) {
    // Stored before the callback runs, so a listener that asks the manager sees the new call; null
    // means there is none.
    m_currentCall = std::move(call);
    if (onCurrentCallChanged) {
        onCurrentCallChanged(m_currentCall);
    }
}

void CallManager::publishHeldCalls() {
    if (onHeldCallsChanged) {
        onHeldCallsChanged(m_heldCalls);
    }
}

}  // namespace zelmo::ringlane
