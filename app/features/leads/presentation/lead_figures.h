#pragma once

#include "features/leads/domain/lead.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

class StatCardRow;

// The figures above the leads table, counted over the listed leads only (the filters apply and the
// list is capped): an agent's progress, or the supervisors' view of how the lists are consumed.
struct LeadFigures {
    int total = 0;
    int worked = 0;  // any outcome but new
    int booked = 0;
    int callbacksDue = 0;

    static LeadFigures of(const std::vector<Lead>& leads, const QDateTime& now);

    // "3 remaining".
    QString remainingCaption() const;
    // "75% consumed"; none for an empty list.
    std::optional<QString> consumedCaption() const;
    // "33% of worked"; none while nothing is worked.
    std::optional<QString> bookedCaption() const;

    // "Assigned", "Worked", "Booked", "Callbacks due".
    StatCardRow* agentProgress() const;
    // "Total leads", "Worked", "Booked", "Batches".
    StatCardRow* supervisorStats(int batches) const;
};

}  // namespace zelmo
