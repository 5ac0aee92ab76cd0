/*
 * Pins the exact text of the Fmt helpers for dates, ages, durations, money and initials; tests
 * whose result could depend on the time zone share a fixture that fixes it.
 */
#include "core/utils/formatters/fmt.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

namespace zelmo {
namespace {

using namespace std::chrono_literals;

// Local-time output depends on the zone, so these tests pin one (with a DST change in March).
class FmtLocalTime : public ::testing::Test {
protected:
    // The zone is process-wide state, so it is saved here and restored after the suite; tzset
    // makes the C library read the changed variable.
    static void SetUpTestSuite() {
        s_savedTz = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
    }
    static void TearDownTestSuite() {
        // A null array means TZ was unset, which differs from set but empty, so it is removed
        // again rather than set to "".
        s_savedTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", s_savedTz);
        tzset();
    }
    static QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    }

private:
    static inline QByteArray s_savedTz;
};

TEST_F(FmtLocalTime, DatePatternsShowLocalWallClock) {
    const QDateTime t = utc(2025, 3, 5, 19, 7);  // 2:07 PM in New York
    EXPECT_EQ(Fmt::dateTime(t), "Mar 5, 2:07 PM");
    EXPECT_EQ(Fmt::date(t), "Mar 5, 2025");
    EXPECT_EQ(Fmt::time(t), "2:07 PM");
    // July is four hours behind UTC, so 04:05 becomes 00:05, written as 12:05 AM.
    EXPECT_EQ(Fmt::time(utc(2025, 7, 1, 4, 5)), "12:05 AM");  // summer time, midnight hour
    EXPECT_EQ(Fmt::dateTime(utc(2025, 12, 24, 17, 30)), "Dec 24, 12:30 PM");
}

// The same instant gives two days: 02:30 UTC on March 6 is still the evening of March 5 in New
// York. dateIso must not convert to local time.
TEST_F(FmtLocalTime, DateIsoKeepsTheValuesOwnZone) {
    const QDateTime lateUtc = utc(2025, 3, 6, 2, 30);
    EXPECT_EQ(Fmt::dateIso(lateUtc), "2025-03-06");
    EXPECT_EQ(Fmt::date(lateUtc), "Mar 5, 2025");
    EXPECT_EQ(Fmt::dateIso(QDateTime(QDate(2025, 1, 9), QTime(23, 0), QTimeZone(9 * 3600))), "2025-01-09");
}

TEST_F(FmtLocalTime, AbsentValues) {
    EXPECT_EQ(Fmt::dateTime(std::nullopt), "--");
    EXPECT_EQ(Fmt::date(std::nullopt), "--");
    EXPECT_EQ(Fmt::time(std::nullopt), "--");
    EXPECT_EQ(Fmt::seconds(std::nullopt), "--");
    EXPECT_EQ(Fmt::money(std::nullopt), "--");
    EXPECT_EQ(Fmt::relative(std::nullopt), "Never");
}

// A fixed clock makes the limits exact: units round down, an instant in the future counts as "Just
// now", and from seven days on the date is shown, here March 20 less 7 days.
TEST_F(FmtLocalTime, RelativeAges) {
    const ManualClock clock(utc(2025, 3, 20, 12, 0));
    const auto ago = [&](std::chrono::seconds age) {
        return Fmt::relative(clock.now().addSecs(-age.count()), clock);
    };
    EXPECT_EQ(ago(59s), "Just now");
    EXPECT_EQ(ago(-1h), "Just now");
    EXPECT_EQ(ago(60s), "1m ago");
    EXPECT_EQ(ago(59min + 59s), "59m ago");
    EXPECT_EQ(ago(1h), "1h ago");
    EXPECT_EQ(ago(23h + 59min), "23h ago");
    EXPECT_EQ(ago(24h), "1d ago");
    EXPECT_EQ(ago(6 * 24h + 23h), "6d ago");
    EXPECT_EQ(ago(7 * 24h), "Mar 13, 2025");
    // Sub-second parts truncate toward zero.
    EXPECT_EQ(Fmt::relative(clock.now().addMSecs(-59999), clock), "Just now");
}

// Hours appear only once there is one, and milliseconds are cut off: 1999 ms is "00:01". 3725
// seconds are 1 hour, 2 minutes and 5 seconds.
TEST(Fmt, CallDuration) {
    const std::vector<std::pair<std::chrono::milliseconds, QString>> cases = {
        {0s, "00:00"},       {65s, "01:05"},         {59min + 59s, "59:59"},        {1h, "1:00:00"},
        {1h + 5s, "1:00:05"}, {36h, "36:00:00"},     {-90s, "59:30"},               {-30s, "00:30"},
        {1999ms, "00:01"},
    };
    for (const auto& [duration, text] : cases) {
        EXPECT_EQ(Fmt::callDuration(duration), text) << duration.count() << " ms";
    }
    EXPECT_EQ(Fmt::seconds(3725), "1:02:05");
}

// Unlike callDuration, the hour is shown even when zero, and a negative duration counts as zero.
TEST(Fmt, WorkedTimeAlwaysShowsItsHours) {
    using namespace std::chrono_literals;
    const struct {
        std::chrono::milliseconds duration;
        const char* hoursMinutes;
        const char* withSeconds;
    } cases[] = {
        {0s, "0:00", "0:00:00"},          {17min + 10s, "0:17", "0:17:10"}, {59min + 59s, "0:59", "0:59:59"},
        {3h + 22min + 25s, "3:22", "3:22:25"}, {36h, "36:00", "36:00:00"}, {-90s, "0:00", "0:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fmt::workedTime(c.duration), QLatin1String(c.hoursMinutes)) << c.duration.count();
        EXPECT_EQ(Fmt::workedTime(c.duration, true), QLatin1String(c.withSeconds)) << c.duration.count();
    }
}

// The minus sign goes before the symbol. Yen has no decimals, so 1234.6 rounds to 1,235.
TEST(Fmt, Money) {
    EXPECT_EQ(Fmt::money(0), "$0.00");
    EXPECT_EQ(Fmt::money(1234.5), "$1,234.50");
    EXPECT_EQ(Fmt::money(-1234567.891), "-$1,234,567.89");
    EXPECT_EQ(Fmt::money(1234.5, QStringLiteral("PHP")), QStringLiteral("\u20B11,234.50"));
    EXPECT_EQ(Fmt::money(1234.6, QStringLiteral("JPY")), QStringLiteral("\u00A51,235"));
}

// A single word gives its first two characters, several give the first of the first and last word.
// The emoji takes two UTF-16 units but must count as one character.
TEST(Fmt, Initials) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"  alice  ", "AL"}, {"ana maria cruz", "AC"}, {"x", "X"}, {"", "?"}, {" \t ", "?"},
        {"jo\tsmith", "JS"}, {QStringLiteral("\U0001F600x"), QStringLiteral("\U0001F600X")},
    };
    for (const auto& [name, initials] : cases) {
        EXPECT_EQ(Fmt::initials(name), initials) << name.toStdString();
    }
}

}  // namespace
}  // namespace zelmo
