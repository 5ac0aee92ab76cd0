#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/delivery_status.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One booking (a row of "bookings" read with BookingRepository::kSelect, with its category, its agent
// and its confirming supervisor embedded). The reference, the E.164 number, the stage, the channel
// states, the submission and confirmation, the notes of a return or rejection and the edit flag are
// the backend's; the application reads them and never writes them. Times are local.
struct Booking {
    QString id;
    QString reference;
    QString categoryId;
    std::optional<QString> categoryName;
    QColor categoryColor;
    QString agentId;
    std::optional<QString> agentName;
    QString name;
    std::optional<qint64> age;
    std::optional<QString> ltType;
    std::optional<QString> country;
    std::optional<QString> civilStatus;
    QString number;
    std::optional<QString> numberE164;
    std::optional<QString> numberNote;
    QString email;
    // The appointment's day as stored (no zone conversion); the time of day is scheduleTime.
    QDateTime scheduleDate;
    QString scheduleTime;
    QString timezone;
    std::optional<QString> leadsSource;
    std::optional<QString> dialer;
    std::optional<QString> remarks;
    BookingStatus bookingStatus = BookingStatus::pending;
    DeliveryStatus emailStatus = DeliveryStatus::notSent;
    DeliveryStatus smsStatus = DeliveryStatus::notSent;
    std::optional<QDateTime> submittedAt;
    std::optional<QString> confirmedByName;
    std::optional<QDateTime> confirmedAt;
    std::optional<QString> rejectionReason;
    std::optional<QString> returnNote;
    bool editRequested = false;

    // Reads a row. A missing or unreadable "schedule_date" gives `clock`'s now. Throws RowTypeError
    // for a row without a text id, category id or agent id, or with any column (also "contact_id",
    // "lead_id" and the embeds, which are not kept) of the wrong JSON type.
    static Booking fromMap(const Json& row, const Clock& clock = Clock::system());

    // "3/5/2026 14:30 EST": month/day/year, the time cut to five characters when longer than four,
    // and the zone.
    QString scheduleLabel() const;

    bool operator==(const Booking&) const = default;
};

}  // namespace zelmo
