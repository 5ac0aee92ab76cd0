#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "features/sms/domain/sms_status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo {

// One text message of a conversation: a row of "sms_logs" with the sending agent's profile embedded
// under "agent". The backend writes messages; the application reads them and deletes its own. Times
// are local.
struct SmsMessage {
    QString id;
    QString direction = QStringLiteral("outbound");  // "inbound" or "outbound"
    QString fromNumber;
    QString toNumber;
    QString body;
    SmsStatus status = SmsStatus::queued;
    QDateTime createdAt;
    QStringList mediaUrls;
    std::optional<QString> errorMessage;
    qint64 segments = 1;
    // As the provider billed it. Kept as the number stored rather than as Money: a message costs
    // fractions of a cent, which a currency's minor unit cannot hold.
    std::optional<double> cost;
    std::optional<QDateTime> scheduledFor;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> deliveredAt;
    std::optional<QString> agentName;

    // Reads a row; a missing or unreadable "created_at" reads as the clock's now. Throws RowTypeError
    // for a row without a text id or with a column (or embed) of the wrong JSON type.
    static SmsMessage fromMap(const Json& row, const Clock& clock = Clock::system());

    // Only "inbound" is inbound; any other direction counts as outbound.
    bool isInbound() const { return direction == QLatin1String("inbound"); }

    bool operator==(const SmsMessage&) const = default;
};

}  // namespace zelmo
