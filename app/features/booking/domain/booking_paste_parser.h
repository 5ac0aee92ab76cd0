#pragma once

#include "base/clock.h"
#include "features/booking/domain/parsed_booking.h"

#include <QString>

namespace zelmo {

// Reads the house format agents paste bookings in: a title line naming the category, then
// "KEY: value" lines (NAME, AGE, NUMBER, SCHEDULE, STATUS, EMAIL, LEADS, DIALER, AGENT).
//
// Takes any text without failing, in time linear in its length: every rule is a scan, nothing
// backtracks, and only the ASCII digits 0-9 count as digits. Relative days ("today", "tom",
// "tomorrow") and the year of a month-name date are read against `clock`'s local now, taken once.
class BookingPasteParser {
public:
    BookingPasteParser() = delete;

    static ParsedBooking parse(const QString& text, const Clock& clock = Clock::system());
};

}  // namespace zelmo
