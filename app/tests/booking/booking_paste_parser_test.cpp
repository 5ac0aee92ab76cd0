/*
 * Pins down what BookingPasteParser reads from pasted text, case by case, under clocks set by
 * hand. The main table pairs a text with the complete expected ParsedBooking, and describe prints
 * both sides when they differ. Further tests cover how filled fields are counted and how "today"
 * and "tomorrow" follow the local calendar. The last group changes the time zone of the whole
 * process, so its suite hooks must save and restore it.
 */
#include "features/booking/domain/booking_paste_parser.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

namespace zelmo {
namespace {

// Mid-June 2026, local time: months before June have passed this year.
ManualClock juneClock() { return ManualClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0))); }

// Puts every field on one line for failure messages. An unset text prints as - and a set one in
// quotes, so an empty value can be told from a missing one.
std::string describe(const ParsedBooking& p) {
    const auto text = [](const std::optional<QString>& v) { return v ? ('"' + v->toStdString() + '"') : std::string("-"); };
    std::string out = "title=" + text(p.title) + " name=" + text(p.name) +
                      " age=" + (p.age ? std::to_string(*p.age) : "-") + " lt=" + text(p.ltType) +
                      " country=" + text(p.country) + " status=" + text(p.civilStatus) + " number=" + text(p.number) +
                      " note=" + text(p.numberNote) + " email=" + text(p.email) +
                      " date=" + (p.date ? p.date->toString(Qt::ISODate).toStdString() : "-") +
                      " time=" + (p.time ? p.time->toString(QStringLiteral("HH:mm")).toStdString() : "-") +
                      " zone=" + text(p.timezone) + " leads=" + text(p.leadsSource) + " dialer=" + text(p.dialer) +
                      " agent=" + text(p.agent) + " unplaced=[" + p.unplaced.join(QStringLiteral("|")).toStdString() + "]";
    return out;
}

// Some rows are easiest to understand in pairs. "AGE: 130 / LT" has no valid age, so 130 moves
// into the LT type and LT into the country. "NUMBER: 212 555 0142 5pm" splits into number and
// note, but "555 014 2277 5pm" stays whole although it too starts with ten digits. A name typed in
// one case is recased, while mixed case is kept apart from extra blanks.
TEST(BookingPasteParser, ReadsTheHouseFormat) {
    // The clock decides the year of a date written without one. Thirty days before 15 June 2026 is
    // 16 May, so 5/16 stays in 2026 while 5/15 moves to 2027. Likewise "jan 5" becomes 5 January
    // 2027, and "June 15", being today, stays in 2026.
    const ManualClock clock = juneClock();
    // One character over the title limit of 30. In the row that uses it, this line goes to the
    // unplaced ones, "Short" becomes the title instead, and the line after that is unplaced
    // because the title is taken.
    const QString title31 = QStringLiteral("This free line has 31 chars ok.");
    // Checked first, because a changed wording of another length would no longer test the limit.
    ASSERT_EQ(title31.size(), 31);
    // A field not named in a row keeps its default, so each row also states what must not be
    // filled. "SCHEDULE: 4/31 9am" expects a time and no date: the impossible day is dropped
    // without losing the rest of the line.
    const struct {
        QString text;
        ParsedBooking expected;
    } cases[] = {
        {QStringLiteral("ALOHA\nNAME:      corwin halvey\nAGE:       56 / LT / US\nNUMBER:    2125550142  safe cl\n"
                        "SCHEDULE:  tom august 1 // 1:30pm PST"),
         {.title = "ALOHA", .name = "Corwin Halvey", .age = 56, .ltType = "LT", .country = "US", .number = "2125550142",
          .numberNote = "safe cl", .date = QDate(2026, 8, 1), .time = QTime(13, 30), .timezone = "PST"}},
        {"", {}},
        {"\n   \r\n\t\n", {}},
        {"Aloha Resort\r\nNAME: ann lee", {.title = "ALOHA RESORT", .name = "Ann Lee"}},
        {"NAME: ann lee\nAloha Resort", {.name = "Ann Lee", .unplaced = {"Aloha Resort"}}},
        {title31 + "\nShort\nlater line", {.title = "SHORT", .unplaced = {title31, "later line"}}},
        {"Leads Source: Fall list", {}},
        {"LEADS: Fall list\nDIALER: D7\nAGENT: Rina", {.leadsSource = "Fall list", .dialer = "D7", .agent = "Rina"}},
        {"NAME:\nE-mail: a@b.co", {.title = "E-MAIL: A@B.CO"}},
        {"NAME: first\nNAME: MARY  ann o'neil", {.name = "MARY ann o'neil"}},  // the typed capitals stay
        {"NAME: QA-B Tester", {.name = "QA-B Tester"}},
        {"NAME: MARY O'NEIL", {.name = "Mary O'Neil"}},
        {"AGE: LT / 56 / US", {.age = 56, .ltType = "LT", .country = "US"}},
        {"AGE: 56 LT US extra", {.age = 56, .ltType = "LT", .country = "US"}},
        {"AGE: 56yo", {.age = 56}},
        {"AGE: 130 / LT", {.ltType = "130", .country = "LT"}},
        {"AGE: 0", {.ltType = "0"}},
        {QStringLiteral("AGE: \u0665\u0666 / LT"), {.ltType = QStringLiteral("\u0665\u0666"), .country = "LT"}},
        {"NUMBER: 212 555 0142 wife's cell", {.number = "212 555 0142", .numberNote = "wife's cell"}},
        {"NUMBER: (212) 555-0142 wife's cell", {.number = "(212) 555-0142", .numberNote = "wife's cell"}},
        {"NUMBER:    (212) 555-0107  best after 5pm", {.number = "(212) 555-0107", .numberNote = "best after 5pm"}},
        {"NUMBER: 212 555 0142 5pm", {.number = "212 555 0142", .numberNote = "5pm"}},
        // No valid number in front: the field gets the whole text and says it is not dialable.
        {"NUMBER: 212555O1O1abc safe cl", {.number = "212555O1O1abc safe cl"}},
        {"NUMBER: 555 014 2277 5pm", {.number = "555 014 2277 5pm"}},
        {"NUMBER: ask front desk", {.number = "ask front desk"}},
        // A date without a year, numeric or by month name, is this year's while the form could still
        // take it (30 days back), otherwise next year's; a day the month does not have is no date.
        {"SCHEDULE: 3/14 10am EST", {.date = QDate(2027, 3, 14), .time = QTime(10, 0), .timezone = "EST"}},
        {"SCHEDULE: 5/16", {.date = QDate(2026, 5, 16)}},
        {"SCHEDULE: 5-15", {.date = QDate(2027, 5, 15)}},
        {"SCHEDULE: 2/29", {}},
        {"SCHEDULE: 3/14/25", {.date = QDate(2025, 3, 14)}},
        {"SCHEDULE: 3/14/27 9.30pm", {.date = QDate(2027, 3, 14), .time = QTime(21, 30)}},
        {"SCHEDULE: 2/30/2026", {}},
        {"SCHEDULE: 4/31 9am", {.time = QTime(9, 0)}},
        {"SCHEDULE: 3/14/2027x", {.date = QDate(2027, 3, 14)}},
        {"SCHEDULE: 12am", {.time = QTime(0, 0)}},
        {"SCHEDULE: 14:30", {}},
        {"SCHEDULE: 25pm", {}},
        {"SCHEDULE: 123pm", {.time = QTime(13, 23)}},
        {"SCHEDULE: tomorrow 2pm", {.date = QDate(2026, 6, 16), .time = QTime(14, 0)}},
        {"SCHEDULE: today 11:15am cst", {.date = QDate(2026, 6, 15), .time = QTime(11, 15), .timezone = "CST"}},
        {"SCHEDULE: tomorrows est-ish pst", {.timezone = "PST"}},
        {"SCHEDULE: sat 5 march 9", {}},
        {"SCHEDULE: august 15th", {}},
        // A year after the month name's day and a comma is read; a time there is not a year.
        {"SCHEDULE: aug 1, 2028", {.date = QDate(2028, 8, 1)}},
        {"SCHEDULE: jan 5,2025 2pm", {.date = QDate(2025, 1, 5), .time = QTime(14, 0)}},
        {"SCHEDULE: aug 1, 1030 am", {.date = QDate(2026, 8, 1), .time = QTime(10, 30)}},
        {"SCHEDULE: aug 1 2028", {.date = QDate(2026, 8, 1)}},
        {"SCHEDULE: feb 30", {}},
        {"SCHEDULE: June 15", {.date = QDate(2026, 6, 15)}},
        {"SCHEDULE: jan 5", {.date = QDate(2027, 1, 5)}},
        {"SCHEDULE: may 16 3pm", {.date = QDate(2026, 5, 16), .time = QTime(15, 0)}},
        {"SCHEDULE: May 15", {.date = QDate(2027, 5, 15)}},
        {QStringLiteral("SCHEDULE: \u0663/\u0661\u0664 10am"), {.time = QTime(10, 0)}},
        {"STATUS: married w/ kids", {.civilStatus = "Married"}},
        {"STATUS: SINGLE", {.civilStatus = "Single"}},
        {"STATUS: separated", {.civilStatus = "Separated"}},
        {"EMAIL: none", {}},
        {"EMAIL: Ann Lee <ann.lee@example.com>, other@x.io", {.email = "ann.lee@example.com"}},
        {"EMAIL: @x.io user@mail.example.org", {.email = "user@mail.example.org"}},
        {"EMAIL: ann@x.com.", {.email = "ann@x.com"}},
        {"EMAIL: write to (ann@x.co.uk)!", {.email = "ann@x.co.uk"}},
        {"EMAIL: 'ann@x.com'", {.email = "ann@x.com"}},
        {"EMAIL: ann@x. or ann@x", {}},
    };
    // Times need am or pm: "14:30" gives nothing, "123pm" is read as 1:23 pm and so 13:23, and
    // "12am" is 00:00. In "aug 1, 1030 am" the digits after the comma are the time, so the year
    // still comes from the clock; in "aug 1 2028" the missing comma leaves 2028 unread.
    for (const auto& c : cases) {
        const ParsedBooking parsed = BookingPasteParser::parse(c.text, clock);
        EXPECT_EQ(parsed, c.expected) << c.text.toStdString() << "\n  got      " << describe(parsed)
                                      << "\n  expected " << describe(c.expected);
    }
}

TEST(BookingPasteParser, FilledCountCountsTheTenFormFields) {
    const ManualClock clock = juneClock();
    EXPECT_EQ(BookingPasteParser::parse("", clock).filledCount(), 0);
    // The three are age, number and date. The schedule has a zone but no time of day, so it adds
    // one and not two.
    EXPECT_EQ(BookingPasteParser::parse("ALOHA\nAGE: 56 / LT / US\nNUMBER: 2125550142 safe\nSCHEDULE: 8/1 PST", clock)
                  .filledCount(),
              3)
        << "title, LT type, country, note and zone do not count";
    EXPECT_EQ(BookingPasteParser::parse("AGENT: Rina", clock).filledCount(), 1);
    // Nine lines fill ten fields, because the schedule line counts once for its date and once for
    // its time.
    const QString all = QStringLiteral(
        "NAME: a b\nAGE: 30\nSTATUS: single\nNUMBER: 2125550142\nEMAIL: a@b.co\nSCHEDULE: 8/1 9am\n"
        "LEADS: x\nDIALER: y\nAGENT: z");
    EXPECT_EQ(BookingPasteParser::parse(all, clock).filledCount(), 10);
}

// Where clocks go back at the start of 1 November 2026, midnight of 31 October plus 24 hours is
// still 31 October; "tomorrow" must be the next calendar day.
class PasteParserInLosAngeles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The variable belongs to the process, so the old value is kept for the suites that run
        // afterwards.
        s_savedTz = qgetenv("TZ");
        qputenv("TZ", "America/Los_Angeles");
        // The C library keeps the zone it has already read; tzset makes it take the new value.
        tzset();
    }
    static void TearDownTestSuite() {
        // A null array means TZ was not set at all, which differs from being set to an empty text,
        // so it is removed again instead of written back.
        s_savedTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", s_savedTz);
        tzset();
    }

private:
    // Static because the suite hooks that share it are static and run without a test object.
    static inline QByteArray s_savedTz;
};

TEST_F(PasteParserInLosAngeles, TomorrowIsTheNextCalendarDayAcrossTheClockChange) {
    // Times are given in UTC to fix the instant, while the expected day is the local one. In the
    // second row it is already 8 March in UTC but still 7 March in Los Angeles, so tomorrow is the
    // 8th. In the third, 1 November lasts 25 hours there, and adding 24 hours to its midnight
    // would only reach 23:00 the same day.
    const struct {
        QDateTime now;
        QDate tomorrow;
    } cases[] = {
        {QDateTime(QDate(2026, 10, 31), QTime(21, 0), QTimeZone::utc()), QDate(2026, 11, 1)},  // 14:00 local
        {QDateTime(QDate(2026, 3, 8), QTime(6, 30), QTimeZone::utc()), QDate(2026, 3, 8)},     // 22:30 on 7 March
        {QDateTime(QDate(2026, 11, 1), QTime(8, 30), QTimeZone::utc()), QDate(2026, 11, 2)},   // 1:30, first of two
    };
    for (const auto& c : cases) {
        const ManualClock clock(c.now);
        for (const char* word : {"tom", "tomorrow"}) {
            const auto parsed = BookingPasteParser::parse(QStringLiteral("SCHEDULE: %1 9am").arg(word), clock);
            EXPECT_EQ(parsed.date, c.tomorrow) << word << " at " << c.now.toString(Qt::ISODate).toStdString();
        }
    }
    // At 1:30 on the day of the change, the hour that occurs twice, "today" must still be that
    // same date.
    const ManualClock clock(QDateTime(QDate(2026, 11, 1), QTime(8, 30), QTimeZone::utc()));
    EXPECT_EQ(BookingPasteParser::parse("SCHEDULE: today", clock).date, QDate(2026, 11, 1));
}

}  // namespace
}  // namespace zelmo
