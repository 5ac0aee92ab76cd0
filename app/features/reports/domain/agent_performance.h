#pragma once

#include <QString>

namespace zelmo {

// One active user's work in a range: calls and their talk time, bookings made and confirmed, and the
// leads they hold that someone has worked (whenever those were made).
struct AgentPerformance {
    QString id;
    QString fullName;
    int calls = 0;
    qint64 talkSeconds = 0;
    int bookings = 0;
    int confirmed = 0;
    int leadsWorked = 0;

    bool operator==(const AgentPerformance&) const = default;
};

}  // namespace zelmo
