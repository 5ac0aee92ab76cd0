/*
 * Checks how a holiday's date text is read and when the day counts as past, under time zones set
 * through the TZ variable. Each test first puts a LocalZone in scope, because the local times it
 * builds and the dates it parses both depend on the zone in force.
 */
#include "features/routing/domain/holiday.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace zelmo;

namespace {

// Runs the suite's tests on a local time zone of its choosing.
class LocalZone {
public:
    // The old value is saved before TZ is overwritten; tzset makes the C library read the new one.
    explicit LocalZone(const char* zone) : m_saved(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        // A null value means TZ was not set at all, which differs from set but empty, so it is
        // removed again.
        m_saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

QDateTime local(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

Holiday dated(const char* text, const QDateTime& now = QDateTime()) {
    return Holiday::fromMap(Json{{"id", "h1"}, {"holiday_date", text}}, now);
}

// The days the clocks change are 23 and 25 hours long in New York: a plain date is past from the
// next local midnight, not 24 hours after its own.
TEST(HolidayInNewYork, APlainDateIsPastFromTheNextLocalMidnight) {
    const LocalZone zone("America/New_York");
    // On March 8 a 24-hour rule would last until 01:00 on March 9, so the 00:00 and 00:30 rows
    // would fail. On November 1 it would end at 23:00, so the 23:30 row would.
    const struct {
        const char* date;
        QDateTime now;
        bool past;
    } cases[] = {
        {"2026-07-04", local(2026, 7, 4, 23, 59, 59), false},
        {"2026-07-04", local(2026, 7, 4, 0, 0), false},
        {"2026-07-04", local(2026, 7, 5, 0, 0, 1), true},
        {"2026-03-08", local(2026, 3, 8, 23, 59, 59), false},
        {"2026-03-08", local(2026, 3, 9, 0, 0), true},
        {"2026-03-08", local(2026, 3, 9, 0, 30), true},
        {"2026-11-01", local(2026, 11, 1, 23, 30), false},
        {"2026-11-01", local(2026, 11, 2, 0, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dated(c.date).isPast(c.now), c.past) << c.date << " at " << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(HolidayInNewYork, ADateWithATimeKeepsTheDayLongRuleAndGarbageReadsAsNow) {
    const LocalZone zone("America/New_York");
    // Midnight at -04:00 plus 24 hours is 23:00 at -05:00 on the same date, as the clocks go back
    // in between.
    const Holiday timed = dated("2026-11-01T00:00:00-04:00");
    EXPECT_FALSE(timed.isDateOnly);
    EXPECT_FALSE(timed.isPast(local(2026, 11, 1, 22, 59, 59)));
    EXPECT_TRUE(timed.isPast(local(2026, 11, 1, 23, 0, 1)));

    const QDateTime now = local(2026, 5, 1, 12, 0);
    for (const char* unreadable : {"soon", "2026-13-40", ""}) {
        const Holiday holiday = dated(unreadable, now);
        EXPECT_EQ(holiday.holidayDate, now) << unreadable;
        EXPECT_FALSE(holiday.isPast(now)) << unreadable;
    }
    EXPECT_EQ(Holiday::fromMap(Json{{"id", "h2"}}, now).holidayDate, now);
}

TEST(HolidayAcrossZones, APlainDateStaysThatCalendarDay) {
    // Read as UTC midnight, the date would become 14:00 on December 24 in Honolulu and 08:00 on
    // December 25 in Manila.
    for (const char* zone : {"Asia/Manila", "Pacific/Honolulu", "America/New_York"}) {
        const LocalZone local(zone);
        const Holiday holiday = dated("2026-12-25");
        EXPECT_EQ(holiday.holidayDate.date(), QDate(2026, 12, 25)) << zone;
        EXPECT_EQ(holiday.holidayDate.time(), QTime(0, 0)) << zone;
    }
}

}  // namespace
