#pragma once

#include "ringlane/model/call_state.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zelmo::ringlane {

class Call;

// Keeps the call the user is on and the calls held while another became current, and un-holds the
// last held call when the current one ends. Calls are compared by id.
class CallManager {
public:
    using CallPtr = std::shared_ptr<Call>;

    // Told of every change of the current call and of the held list.
    std::function<void(const CallPtr&)> onCurrentCallChanged;
    std::function<void(const std::vector<CallPtr>&)> onHeldCallsChanged;

    const CallPtr& currentCall() const { return m_currentCall; }
    const std::vector<CallPtr>& heldCalls() const { return m_heldCalls; }

    // Follows the call's state changes by wrapping the callback its handler holds now; an
    // application that assigns its own callback later takes the call out of the manager's view.
    void registerCall(const CallPtr& call);
    void setCurrentCall(const CallPtr& call);
    void unregisterCall(const QString& callId);
    CallPtr getLastHeldCall() const;
    void endCurrentAndUnholdLast(const QString& callId);
    CallPtr holdCurrentAndAcceptIncoming(const QString& callId, const std::function<CallPtr(const QString&)>& accept);
    void onByeReceived(const QString& callId);

private:
    void onCallStateChanged(const CallPtr& call, CallState state);
    void addHeldCall(const CallPtr& call);
    bool removeHeldCalls(const QString& callId);
    void replaceCurrentCall(CallPtr call);
    void unholdLastHeldCall();
    void publishHeldCalls();

    CallPtr m_currentCall;
    std::vector<CallPtr> m_heldCalls;
    QSet<QString> m_registeredCallIds;
};

}  // namespace zelmo::ringlane
