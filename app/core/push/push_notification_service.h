#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace zelmo {

// A call action the user took on a native incoming-call notification.
struct PushCallAction {
    enum class Kind { Accept, Decline };
    Kind kind = Kind::Accept;
    QString callId;
};

// The bridge between push messaging, the native incoming-call screen and the softphone. The desktop
// build has no push messaging: init() does nothing, no token is ever known, the signals never fire
// and no call action is ever pending.
class PushNotificationService : public QObject {
    Q_OBJECT

public:
    static PushNotificationService& instance();

    QCoro::Task<> init();

    // The device's push token, which the softphone passes to the telephony login.
    const std::optional<QString>& currentToken() const { return m_currentToken; }
    // The call action kept from before the application was ready; taking it clears it.
    std::optional<PushCallAction> takePendingCallAction();
    // Ends the native incoming-call notification of `callId`; nothing for a missing or empty id.
    QCoro::Task<> closeNativeCall(const std::optional<QString>& callId);
    // Marks the current token inactive in the backend so this device gets no pushes after sign-out.
    // Never fails; does nothing without a token.
    QCoro::Task<> deactivateCurrentToken();

Q_SIGNALS:
    void tokenChanged(const std::optional<QString>& token);
    void callActionTaken(const PushCallAction& action);

private:
    PushNotificationService() = default;

    std::optional<QString> m_currentToken;
    std::optional<PushCallAction> m_pendingCallAction;
};

}  // namespace zelmo
