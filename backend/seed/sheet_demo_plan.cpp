/*
 * Builds a demo booking sheet in memory as JSON rows: custom columns, years, months, days, client
 * rows and edit histories. make() draws ids from the top down, so that each level can refer to its
 * parent's id, and then one RowMaker fills chosen days and appends to the same plan. Ids and
 * random choices come from the one generator passed in, so adding, removing or moving a draw
 * shifts the values drawn after it. The column lists at the end name the keys of those rows with
 * their SQL types.
 */
#include "sheet_demo_plan.h"

#include "demo_catalog.h"
#include "telephony_sim/audio/seeded_random.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace zelmo::seed {
namespace {

constexpr std::array<const char*, 12> kMonthNames{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Rows on the latest working days, newest first; on the latest two days of last month that those
// leave; and on the latest two days of last year's month.
constexpr std::array<int, 6> kRecentRows{14, 9, 8, 6, 5, 4};
// Used from the first day of last month that the recent rows did not take, so no day is filled
// twice.
constexpr std::array<int, 2> kLastMonthRows{4, 3};
constexpr std::array<int, 2> kLastYearRows{4, 3};

const QStringList kSites{"Orlando", "Las Vegas", "Branson", "Myrtle Beach", "Gatlinburg"};
// Repeated entries are weights, since pick() draws by position: "Booked" comes up two times in
// eight. The same goes for the colours, where white has five places in twelve.
const QStringList kStatuses{"Booked", "Booked", "Confirmed", "Confirmed", "Showed", "No show", "Rescheduled", "Cancelled"};
const QStringList kColors{"white", "white", "white", "white", "white", "green", "yellow", "orange", "red", "blue", "purple", "grey"};
const QStringList kHighlights{"green", "yellow", "orange", "red", "blue", "purple"};
const QStringList kHighlighted{"status", "tour_time", "tour_date", "note_a", "income"};
const QStringList kJobs{"Teacher", "Nurse", "Electrician", "Retired", "Sales manager", "Accountant", "Truck driver", "Chef"};
const QStringList kCredit{"Excellent", "Good", "Good", "Fair", "Poor"};
const QStringList kMarital{"Married", "Married", "Cohab", "Single", "Divorced", "Widowed"};
const QStringList kGifts{"Cruise", "Hotel stay", "Dinner for two", "Gift card"};
// The first time, like "Booked" and white, is also the starting value that edits() assumes, so
// renaming one of them here means changing it there.
const QStringList kTimes{"09:00:00", "10:30:00", "12:00:00", "13:30:00", "15:00:00", "16:30:00"};
const QStringList kClosers{"Dana Ruiz", "Marco Bell", "Priya Shah"};
const QStringList kVerifiers{"Lee Park", "Tess Moore"};
const QStringList kNotes{"Wants an ocean view", "Call after 6 pm", "Bringing two kids", "Asked about parking", "Second visit"};
const QStringList kReferrals{"Walk-in", "Facebook ad", "Friend", "Radio", "Mailer"};

// Typed as people type them; the last one is too short to dial.
QString typedNumber(int n, int variant) {
    // Keeps numbers in the 01xx block set aside for fiction: n = 7 gives 0107, and n = 107 gives
    // 0107 again.
    const QString last4 = QStringLiteral("01%1").arg(n % 100, 2, 10, QLatin1Char('0'));
    switch (variant % 7) {
    case 0: return QStringLiteral("(407) 555-") + last4;
    case 1: return QStringLiteral("702.555.") + last4;
    case 2: return QStringLiteral("+1 417 555 ") + last4;
    case 3: return QStringLiteral("1843555") + last4;
    case 4: return QStringLiteral("+44 20 7946 0") + last4.right(3);
    case 5: return QStringLiteral("865-555-") + last4;
    default: return QStringLiteral("555-12");
    }
}

// The list must not be empty, as its last index is the upper bound of the draw. This also applies
// to the editors and agents the caller passes in.
template <typename List>
QString pick(telsim::SeededRandom& random, const List& list) {
    return list[random.between(0, static_cast<int>(list.size()) - 1)];
}

std::string text(const QString& value) { return value.toStdString(); }
std::string iso(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

// One field's entry in a history row's "changes", with the old and the new value.
Json change(const Json& from, const Json& to) { return Json{{"from", from}, {"to", to}}; }

// A day with the id its row will have, drawn early so that sheet rows can point to it.
struct DayRef {
    QDate date;
    std::string id;
};

// The working days (Monday to Saturday) of a month up to `today`, newest first.
std::vector<DayRef> workingDays(telsim::SeededRandom& random, QDate first, QDate today) {
    // Collected oldest first and then reversed. The month test ends a past month at its last day,
    // and the test against `today` cuts the current one short. The result is empty when today is a
    // Sunday the 1st.
    std::vector<DayRef> days;
    for (QDate d = first; d.month() == first.month() && d <= today; d = d.addDays(1)) {
        if (d.dayOfWeek() != Qt::Sunday) {
            days.push_back({d, text(random.uuid())});
        }
    }
    std::reverse(days.begin(), days.end());
    return days;
}

// Makes the rows of one day at a time. It keeps references to the generator, the staff and the
// plan, which must outlive it, and one serial number for all days, so that names and phone numbers
// go on from day to day instead of starting over.
class RowMaker {
public:
    RowMaker(telsim::SeededRandom& random, const SheetDemoStaff& staff, const QDateTime& now, SheetDemoPlan& plan)
        : m_random(random), m_staff(staff), m_now(now), m_plan(plan) {}

    void fillDay(const DayRef& day, int count) {
        for (int i = 0; i < count; ++i) {
            // Long days get blank separator rows: 14 rows have them at positions 4 and 7, 9 and 8
            // rows at position 4, and shorter days have none. Spacers count towards `count`, so 14
            // rows hold 12 clients.
            const bool spacer = (count >= 8 && i == count / 2) || (count >= 12 && i == 4);
            // Rows are nine minutes apart from 09:00, so the 14th is made at 10:57. The cap keeps
            // today's rows out of the future when the seed runs early in the day.
            const QDateTime created = std::min(QDateTime(day.date, QTime(9, 0)).addSecs(i * 540), m_now);
            // The first row made gets the highest number: with 14 rows they run from 140 down to
            // 10.
            const int sortOrder = (count - i) * 10;
            if (spacer) {
                m_plan.rows.push_back(base(day, sortOrder, created, created, nullptr, true));
            } else {
                client(day, sortOrder, created);
            }
        }
    }

private:
    // The fields that spacers and clients share. A spacer has nothing else, while a client row
    // replaces the colour, highlights and extra data where it has its own.
    Json base(const DayRef& day, int sortOrder, const QDateTime& created, const QDateTime& updated, const Json& editor, bool spacer) {
        return Json{{"id", text(m_random.uuid())},
                    {"day_id", day.id},
                    {"row_color", "white"},
                    {"cell_highlights", Json::object()},
                    {"extra_data", Json::object()},
                    {"is_spacer", spacer},
                    {"sort_order", sortOrder},
                    {"created_at", iso(created)},
                    {"updated_at", iso(updated)},
                    {"updated_by", editor}};
    }

    void client(const DayRef& day, int sortOrder, const QDateTime& created) {
        const int n = m_serial++;
        // Up to two days after creation but not past now; as `created` is capped the same way, a
        // row is never updated before it was made.
        const QDateTime updated = std::min(created.addSecs(m_random.between(0, 2 * 86400)), m_now);
        const QString editor = pick(m_random, m_staff.editors);
        Json row = base(day, sortOrder, created, updated, text(editor), false);
        const QString first = DemoCatalog::firstNames()[n % DemoCatalog::firstNames().size()];
        // The last name moves seven places per client while the first name moves one, so the two
        // lists do not run in step: client 3 takes first name 3 and last name 21, each wrapped to
        // its list's length.
        const QString last = DemoCatalog::lastNames()[(n * 7) % DemoCatalog::lastNames().size()];
        const QString status = pick(m_random, kStatuses);
        const QString time = pick(m_random, kTimes);
        const QString color = pick(m_random, kColors);
        row["first_name"] = text(first);
        row["last_name"] = text(last);
        row["primary_number"] = text(typedNumber(n, n));
        if (m_random.chance(0.3)) {
            // The variant stays within 0 to 5, so a second number is never the one too short to
            // dial. Client 6, whose first number is that short one, could get (407) 555-0156 here.
            row["secondary_number"] = text(typedNumber(n + 50, n % 6));
        }
        row["date_booked"] = text(day.date.toString(Qt::ISODate));
        row["tour_date"] = text(day.date.addDays(m_random.between(3, 20)).toString(Qt::ISODate));
        row["tour_time"] = text(time);
        row["site"] = text(pick(m_random, kSites));
        row["status"] = text(status);
        // Numbers are written as strings because the sheet's own columns are text; see
        // rowColumns().
        row["age"] = std::to_string(m_random.between(25, 75));
        row["score"] = std::to_string(m_random.between(550, 820));
        row["income"] = std::to_string(m_random.between(35, 180) * 1000);
        row["job"] = text(pick(m_random, kJobs));
        row["credit"] = text(pick(m_random, kCredit));
        row["marital"] = text(pick(m_random, kMarital));
        row["sex"] = m_random.chance(0.5) ? "M" : "F";
        row["tf"] = m_random.chance(0.7) ? "T" : "F";
        // Starting above 10000 keeps all zips at five digits without padding.
        row["zip"] = std::to_string(m_random.between(10001, 98999));
        row["gift1"] = text(pick(m_random, kGifts));
        row["email"] = text(first.toLower() + QLatin1Char('.') + last.toLower() + QStringLiteral("@example.com"));
        row["agent_id"] = text(pick(m_random, m_staff.agents));
        row["closer"] = text(pick(m_random, kClosers));
        if (m_random.chance(0.6)) {
            row["verifier"] = text(pick(m_random, kVerifiers));
        }
        if (m_random.chance(0.4)) {
            row["note_a"] = text(pick(m_random, kNotes));
        }
        if (row.value("marital", std::string()) != "Single" && m_random.chance(0.6)) {
            row["spouse_cohab"] = text(pick(m_random, DemoCatalog::firstNames()));
        }
        row["row_color"] = text(color);
        if (m_random.chance(0.25)) {
            row["cell_highlights"] = Json{{text(pick(m_random, kHighlighted)), text(pick(m_random, kHighlights))}};
        }
        if (m_random.chance(0.5)) {
            // The keys must equal the column_key values of the custom columns in make(), and
            // deposit stays a number to suit its data_type.
            row["extra_data"] = Json{{"referral", text(pick(m_random, kReferrals))}, {"deposit", m_random.between(1, 5) * 50}};
        }
        // Clients 0, 4, 8 and so on get a history. This has to come after all fields are set,
        // because edits() works backwards from them, and before the row is moved into the plan.
        if (n % 4 == 0) {
            edits(row, created, updated, editor);
        }
        m_plan.rows.push_back(std::move(row));
    }

    // The steps that led to the row's values, the last one at its "updated_at".
    void edits(const Json& row, const QDateTime& created, const QDateTime& updated, const QString& editor) {
        // Works out a history from the finished row: each value that differs from its assumed
        // start becomes a change. A row still at its starting values, with no deposit or note,
        // gives no steps and so no history.
        std::vector<Json> steps;
        if (row["status"] != "Booked") {
            steps.push_back(Json{{"status", change("Booked", row["status"])}});
        }
        // A new time and a new colour share one step, so a history row can hold more than one
        // changed field.
        Json moved = Json::object();
        if (row["tour_time"] != "09:00:00") {
            moved["tour_time"] = change("09:00:00", row["tour_time"]);
        }
        if (row["row_color"] != "white") {
            moved["row_color"] = change("white", row["row_color"]);
        }
        if (!moved.empty()) {
            steps.push_back(std::move(moved));
        }
        if (row["extra_data"].contains("deposit")) {
            steps.push_back(Json{{"deposit", change(nullptr, row["extra_data"]["deposit"])}});
        }
        if (row.contains("note_a")) {
            steps.push_back(Json{{"note_a", change("null", row["note_a"])}});
        }
        // At least one second per step, so that the whole-number division below gives each step
        // its own time: three steps over 10 seconds fall at 3, 6 and 10.
        const qint64 span = std::max<qint64>(created.secsTo(updated), static_cast<qint64>(steps.size()));
        for (std::size_t s = 0; s < steps.size(); ++s) {
            // The last step is by the row's own editor, to agree with updated_by, unless it is
            // also the first and is given no author.
            const bool last = s + 1 == steps.size();
            // The first step of every other history is the server's own (no author).
            const Json author = s == 0 && m_random.chance(0.5) ? Json(nullptr) : Json(text(last ? editor : pick(m_random, m_staff.editors)));
            m_plan.history.push_back(Json{{"id", text(m_random.uuid())},
                                          {"row_id", row["id"]},
                                          {"changes", steps[s]},
                                          {"changed_by", author},
                                          {"created_at", iso(created.addSecs(span * static_cast<qint64>(s + 1) / static_cast<qint64>(steps.size())))}});
        }
    }

    telsim::SeededRandom& m_random;
    const SheetDemoStaff& m_staff;
    QDateTime m_now;
    SheetDemoPlan& m_plan;
    // Counts clients only; spacers do not use up a number.
    int m_serial = 0;
};

}  // namespace

SheetDemoPlan SheetDemoPlan::make(telsim::SeededRandom& random, const SheetDemoStaff& staff, const QDateTime& now) {
    SheetDemoPlan plan;
    // Values for these two columns live in each row's extra_data under column_key.
    plan.columns.push_back(Json{{"id", text(random.uuid())}, {"column_key", "referral"}, {"label", "Referral"}, {"data_type", "text"},
                                {"options", Json::array()}, {"width", 140}, {"sort_order", 5}});
    plan.columns.push_back(Json{{"id", text(random.uuid())}, {"column_key", "deposit"}, {"label", "Deposit"}, {"data_type", "number"},
                                {"options", Json::array()}, {"width", 100}, {"sort_order", 4}});

    const QDate today = now.date();
    // Counting from the 1st keeps the month arithmetic exact, as each month has that day.
    const QDate thisMonth(today.year(), today.month(), 1);
    const std::array<QDate, 3> monthStarts{thisMonth, thisMonth.addMonths(-1), thisMonth.addYears(-1)};
    std::map<int, std::string> yearIds;
    // Two years cover all three months, even in January: in January 2026 they are January 2026,
    // December 2025 and January 2025.
    for (const int year : {today.year(), today.year() - 1}) {
        yearIds[year] = text(random.uuid());
        plan.years.push_back(Json{{"id", yearIds[year]}, {"year", year}, {"created_by", text(staff.admin)},
                                  {"created_at", iso(QDateTime(QDate(year, 1, 2), QTime(8, 0)))}});
    }
    std::array<std::vector<DayRef>, 3> monthDays;
    for (std::size_t m = 0; m < monthStarts.size(); ++m) {
        const QDate start = monthStarts[m];
        const std::string monthId = text(random.uuid());
        plan.months.push_back(Json{{"id", monthId},
                                   {"year_id", yearIds[start.year()]},
                                   {"name", kMonthNames[static_cast<std::size_t>(start.month() - 1)]},
                                   {"month_number", start.month()},
                                   {"sort_order", start.month()}});
        // Every working day up to today gets a day row, including the many that stay without sheet
        // rows.
        monthDays[m] = workingDays(random, start, today);
        for (const DayRef& day : monthDays[m]) {
            plan.days.push_back(Json{{"id", day.id}, {"month_id", monthId}, {"day_date", text(day.date.toString(Qt::ISODate))}});
        }
    }
    // Early in a month the latest days run on into last month.
    std::vector<DayRef> recent = monthDays[0];
    recent.insert(recent.end(), monthDays[1].begin(), monthDays[1].end());
    // Last month is complete and has at least 24 working days, so the six recent days can always
    // be found.
    const std::size_t recentUsed = std::min(kRecentRows.size(), recent.size());
    // How many of last month's days the recent rows take. With two working days so far this month,
    // four come from last month, and its own rows start at index 4; with six or more this month it
    // is 0.
    const std::size_t lastMonthFrom = recentUsed > monthDays[0].size() ? recentUsed - monthDays[0].size() : 0;
    // Made once for all days, because its serial number must run on between them.
    RowMaker maker(random, staff, now, plan);
    for (std::size_t i = 0; i < recentUsed; ++i) {
        maker.fillDay(recent[i], kRecentRows[i]);
    }
    for (std::size_t i = 0; i < kLastMonthRows.size() && lastMonthFrom + i < monthDays[1].size(); ++i) {
        maker.fillDay(monthDays[1][lastMonthFrom + i], kLastMonthRows[i]);
    }
    // That month is long over, so its newest working days are the ones at its end.
    for (std::size_t i = 0; i < kLastYearRows.size() && i < monthDays[2].size(); ++i) {
        maker.fillDay(monthDays[2][i], kLastYearRows[i]);
    }
    return plan;
}

// Describes the rows in `columns`, the sheet's custom columns. Like the lists below, it holds a
// name and SQL type per entry, and the names must match the keys make() writes.
const QStringList& SheetDemoPlan::columnColumns() {
    static const QStringList columns{"id uuid", "column_key text", "label text", "data_type text", "options jsonb", "width double precision",
                                     "sort_order integer"};
    return columns;
}

const QStringList& SheetDemoPlan::yearColumns() {
    static const QStringList columns{"id uuid", "year integer", "created_by uuid", "created_at timestamptz"};
    return columns;
}

const QStringList& SheetDemoPlan::monthColumns() {
    static const QStringList columns{"id uuid", "year_id uuid", "name text", "month_number integer", "sort_order integer"};
    return columns;
}

const QStringList& SheetDemoPlan::dayColumns() {
    static const QStringList columns{"id uuid", "month_id uuid", "day_date date"};
    return columns;
}

// A row need not have every key listed here: spacers carry only the fields from base(), and some
// client fields are left out by chance. Dates, times and amounts typed into the sheet are text,
// while the bookkeeping fields have real types.
const QStringList& SheetDemoPlan::rowColumns() {
    static const QStringList columns{
        "id uuid",          "day_id uuid",           "note_a text",       "note_b text",        "date_booked text",      "site text",
        "tour_date text",   "tour_time text",        "primary_number text", "secondary_number text", "last_name text",   "first_name text",
        "spouse_cohab text", "tf text",              "sex text",          "age text",           "score text",            "job text",
        "credit text",      "income text",           "marital text",      "zip text",           "gift1 text",            "email text",
        "agent_id uuid",    "closer text",           "verifier text",     "status text",        "row_color text",        "cell_highlights jsonb",
        "extra_data jsonb", "is_spacer boolean",     "sort_order integer", "created_at timestamptz", "updated_at timestamptz",
        "updated_by uuid"};
    return columns;
}

// row_id refers to a row in `rows`, and changed_by is null for a step without an author.
const QStringList& SheetDemoPlan::historyColumns() {
    static const QStringList columns{"id uuid", "row_id uuid", "changes json", "changed_by uuid", "created_at timestamptz"};
    return columns;
}

}  // namespace zelmo::seed
