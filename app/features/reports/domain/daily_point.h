#pragma once

#include <QDateTime>

namespace zelmo {

// One day of call volume: the local midnight that starts it, its inbound calls, all its other calls,
// and those of either direction that were talked on.
struct DailyPoint {
    QDateTime day;
    int inbound = 0;
    int outbound = 0;
    int answered = 0;

    int total() const { return inbound + outbound; }
    bool operator==(const DailyPoint&) const = default;
};

}  // namespace zelmo
