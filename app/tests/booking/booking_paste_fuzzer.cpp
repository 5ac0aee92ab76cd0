// libFuzzer entry for the paste parser (built with -DZELMO_FUZZ=ON under clang): any bytes, read as
// UTF-8, must parse without a crash or a sanitizer report, keep its values in range, and give the
// same result twice.
#include "features/booking/domain/booking_paste_parser.h"

#include "base/manual_clock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelmo;
    static const ManualClock clock(QDateTime(QDate(2026, 10, 31), QTime(14, 0)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParsedBooking parsed = BookingPasteParser::parse(text, clock);
    const bool titleOk = !parsed.title || (parsed.title->size() <= 30 && *parsed.title == parsed.title->toUpper());
    const bool ageOk = !parsed.age || (*parsed.age >= 1 && *parsed.age <= 129);
    const bool dateOk = (!parsed.date || parsed.date->isValid()) && (!parsed.time || parsed.time->isValid());
    if (!titleOk || !ageOk || !dateOk || parsed.filledCount() > 10 || !(BookingPasteParser::parse(text, clock) == parsed)) {
        __builtin_trap();
    }
    return 0;
}
