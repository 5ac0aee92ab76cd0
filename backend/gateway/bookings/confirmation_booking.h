#pragma once

#include "bookings/merge_template.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// What a confirmation needs of one booking: its state, where to reach the client, and the values
// its e-mail and SMS templates may name.
struct ConfirmationBooking {
    QString id;
    QString reference;
    QString bookingStatus;
    QString categoryId;
    QString categoryName;
    QString agentId;
    QString agentName;
    QString name;
    std::optional<int> age;
    QString civilStatus;
    QString number;
    QString numberE164;
    QString email;
    QDate scheduleDate;
    QString scheduleTime;  // as stored, "HH:MM:SS"
    QString timezone;
    QString leadsSource;
    QString dialer;
    QDateTime confirmedAt;

    // The 17 e-mail fields and the 9 SMS fields, raw (not escaped).
    MergeTemplate::Values emailValues(const QString& companyName) const;
    MergeTemplate::Values smsValues(const QString& companyName) const;
};

}  // namespace zelmo::gateway
