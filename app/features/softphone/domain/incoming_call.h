#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// The inbound call that rings, shown once the backend has registered its invitation.
struct IncomingCall {
    QString callId{};     // the invite's provider call id, trimmed
    QString sessionId{};  // the invite's provider session id, trimmed
    QString callLogId{};
    QString fromNumber{};  // the caller
    QString toNumber{};    // our number, or "" when unknown
    std::optional<QString> contactName{};
    std::optional<QString> contactId{};
    QDateTime receivedAt{};  // when the invitation was registered

    bool operator==(const IncomingCall&) const = default;
};

}  // namespace zelmo
