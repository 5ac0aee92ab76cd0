#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo {

// One charge of the billing history: a number's purchase, a message or a call.
struct BillingEntry {
    QString description;
    double amount = 0;  // US dollars, as stored
    QDateTime occurredAt;  // local time
    QString kind;  // "number", "sms" or "call"

    bool operator==(const BillingEntry&) const = default;
};

}  // namespace zelmo
