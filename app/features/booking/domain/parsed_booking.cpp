/*
 * Counts which of the ten form fields a pasted block filled.
 */
#include "features/booking/domain/parsed_booking.h"

namespace zelmo {

int ParsedBooking::filledCount() const {
    // Title, timezone and the like stay out: a block with only name and timezone gives 1.
    const bool filled[] = {name.has_value(),  age.has_value(),  civilStatus.has_value(), number.has_value(),
                           email.has_value(), date.has_value(), time.has_value(),        leadsSource.has_value(),
                           dialer.has_value(), agent.has_value()};
    int count = 0;
    for (const bool field : filled) {
        count += field ? 1 : 0;
    }
    return count;
}

}  // namespace zelmo
