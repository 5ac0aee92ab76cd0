#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace zelmo {

// The outcome of the bookings made in a range, and how many fell in each category (largest first;
// "Uncategorised" for those without one).
struct BookingFunnel {
    int total = 0;
    int confirmed = 0;
    int rejected = 0;
    int other = 0;
    std::vector<std::pair<int, QString>> byCategory;

    bool operator==(const BookingFunnel&) const = default;
};

}  // namespace zelmo
