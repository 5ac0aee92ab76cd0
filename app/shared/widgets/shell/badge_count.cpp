#include "shared/widgets/shell/badge_count.h"

#include <cmath>
#include <limits>

namespace zelmo {

int BadgeCount::unreadMessages(const Json& rows) {
    // Summed wide and clamped, so rows with absurd counts cannot wrap the total round.
    double total = 0;
    for (const Json& row : rows) {
        const auto unread = row.find("unread_count");
        if (unread != row.end() && unread->is_number()) {
            total += std::trunc(unread->get<double>());
        }
    }
    return int(std::clamp<double>(total, 0, std::numeric_limits<int>::max()));
}

QString BadgeCount::label(int count) { return count > 99 ? QStringLiteral("99+") : QString::number(count); }

}  // namespace zelmo
