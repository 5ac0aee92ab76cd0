#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

namespace zelmo {

// One pay period offered when a run is created. Every date is required: one unreadable period fails
// the whole list.
struct PayPeriodOption {
    QString id;
    QDateTime periodStart;
    QDateTime periodEnd;
    QDateTime payoutDate;

    static PayPeriodOption fromMap(const Json& row);
    // Lets a provider tell a reload that changed nothing from one that did.
    bool operator==(const PayPeriodOption&) const = default;
};

}  // namespace zelmo
