#pragma once

#include "base/json.h"
#include "features/booking/domain/delivery_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One e-mail the backend sent or tried to send: a row of "email_logs" with the confirmed booking's
// reference embedded under "bookings". Times are local.
struct EmailLogEntry {
    QString id;
    QString recipient;
    DeliveryStatus status = DeliveryStatus::notSent;
    std::optional<QString> subject;
    std::optional<QString> errorMessage;
    qint64 attempt = 1;  // 1 for the first try
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> createdAt;
    std::optional<QString> bookingReference;

    // Throws RowTypeError for a row without a text id or with a column (or embed) of the wrong JSON
    // type.
    static EmailLogEntry fromMap(const Json& row);

    bool operator==(const EmailLogEntry&) const = default;
};

}  // namespace zelmo
