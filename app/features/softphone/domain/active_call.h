#pragma once

#include "base/clock.h"
#include "features/softphone/domain/call_end_reason.h"
#include "ringlane/model/call_state.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo {

// The one call the softphone shows: placed or accepted, up, or finished and awaiting wrap-up. Only the
// telephony call id, the answer and end times, the call state, the mute and hold flags and why it never
// connected change after it is made.
class ActiveCall {
public:
    struct Fields {
        QString clientCallId{};
        std::optional<QString> telnyxCallId{};
        std::optional<QString> sessionId{};
        std::optional<QString> callLogId{};
        QString remoteNumber{};
        std::optional<QString> contactName{};
        std::optional<QString> lineNumber{};
        bool isIncoming = false;
        QDateTime startedAt{};
        std::optional<QDateTime> answeredAt{};
        // When it stopped being up; none while it is.
        std::optional<QDateTime> endedAt{};
        ringlane::CallState state = ringlane::CallState::connecting;
        bool isMuted = false;
        bool isOnHold = false;
        // Why a placed call ended before it connected, when the far end or the server said.
        std::optional<CallEndReason> notConnected{};

        bool operator==(const Fields&) const = default;
    };
    // What copyWith may change; an absent value keeps the field.
    struct Changes {
        std::optional<QString> telnyxCallId{};
        std::optional<QDateTime> answeredAt{};
        std::optional<QDateTime> endedAt{};
        std::optional<ringlane::CallState> state{};
        std::optional<bool> isMuted{};
        std::optional<bool> isOnHold{};
        std::optional<CallEndReason> notConnected{};
    };

    explicit ActiveCall(Fields fields) : m(std::move(fields)) {}

    const QString& clientCallId() const { return m.clientCallId; }
    const std::optional<QString>& telnyxCallId() const { return m.telnyxCallId; }
    const std::optional<QString>& sessionId() const { return m.sessionId; }
    const std::optional<QString>& callLogId() const { return m.callLogId; }
    const QString& remoteNumber() const { return m.remoteNumber; }
    const std::optional<QString>& contactName() const { return m.contactName; }
    const std::optional<QString>& lineNumber() const { return m.lineNumber; }
    bool isIncoming() const { return m.isIncoming; }
    const QDateTime& startedAt() const { return m.startedAt; }
    const std::optional<QDateTime>& answeredAt() const { return m.answeredAt; }
    const std::optional<QDateTime>& endedAt() const { return m.endedAt; }
    ringlane::CallState state() const { return m.state; }
    bool isMuted() const { return m.isMuted; }
    bool isOnHold() const { return m.isOnHold; }
    const std::optional<CallEndReason>& notConnected() const { return m.notConnected; }

    ActiveCall copyWith(const Changes& changes) const;

    // The contact's name trimmed when it has one that is not blank, else the remote number.
    QString displayName() const;
    // Since the answer, or since the start while unanswered (an accepted incoming call counts its ringing).
    std::chrono::milliseconds elapsed(const Clock& clock = Clock::system()) const;
    // From the answer to the end, or to now while the call is up; zero for a call never answered. The
    // one talk time every view of the call shows: it stands still once the call has ended.
    std::chrono::milliseconds talkTime(const Clock& clock = Clock::system()) const;
    // Not yet done or dropped.
    bool isUp() const { return m.state != ringlane::CallState::done && m.state != ringlane::CallState::dropped; }

    bool operator==(const ActiveCall&) const = default;

private:
    Fields m;
};

}  // namespace zelmo
