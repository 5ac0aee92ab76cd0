/*
 * Turns the backend's JSON rows into the figures of the reports, without any reading of its own.
 * Each count first checks that it was given a list of objects, then goes over the rows once and
 * reads columns through small helpers that treat null as absent and throw RowTypeError for a wrong
 * type. Calls are sorted into local days, with a quick timestamp reader tried before the general
 * one because a range can hold very many rows. Bookings are grouped by outcome and category, and
 * agents are matched to their rows by id.
 */
#include "features/reports/domain/report_counting.h"

#include "core/data/backend_timestamp.h"
#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelmo {
namespace {

// A text column of a row, without copying it: none when absent or null; RowTypeError for another type.
const std::string* textOf(const Json& row, const char* table, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) {
        return nullptr;
    }
    if (!found->is_string()) {
        throw RowTypeError(QString::fromLatin1(table) + QLatin1Char('.') + QLatin1String(key), QStringLiteral("text"));
    }
    // Points into the row itself, so it is valid only while the JSON is neither changed nor
    // destroyed.
    return &found->get_ref<const std::string&>();
}

// An absent or null column equals no value, so the answer is false and callers count such a row
// under their "other" case.
bool textIs(const Json& row, const char* table, const char* key, std::string_view value) {
    const std::string* text = textOf(row, table, key);
    return text && *text == value;
}

// Talk time in whole seconds, the fraction cut off; none counts as 0.
qint64 talkSeconds(const Json& row, const char* table) {
    const auto found = row.find("talk_time_seconds");
    if (found == row.end() || found->is_null()) {
        return 0;
    }
    if (!found->is_number()) {
        throw RowTypeError(QString::fromLatin1(table) + QStringLiteral(".talk_time_seconds"), QStringLiteral("a number"));
    }
    const double seconds = found->get<double>();
    // 59.9 becomes 59, and 0.6 becomes 0, which does not count as talked on. An infinite or NaN
    // value has no whole number to convert to, so it counts as 0.
    return std::isfinite(seconds) ? static_cast<qint64>(std::trunc(seconds)) : 0;
}

// Checks the whole list before a row is counted, so the loops can look up columns without testing
// each row again.
void checkRows(const Json& rows, const char* table) {
    if (!rows.is_array()) {
        throw RowTypeError(QString::fromLatin1(table), QStringLiteral("a list of rows"));
    }
    for (const Json& row : rows) {
        if (!row.is_object()) {
            throw RowTypeError(QString::fromLatin1(table), QStringLiteral("a list of rows"));
        }
    }
}

// Reads `count` digits from `at`: digits("2024-03", 5, 2) is 3. Gives -1 for a character that is
// no digit and for running past the end, so it can be called before the length is known.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The instant of "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" in milliseconds since the epoch,
// the form the backend writes; none for any other form (read the slow, general way instead).
std::optional<qint64> fastInstant(std::string_view text) {
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // The length is tested before the single characters, as text[4] and the others must exist to
    // be looked at. The shortest form is 19 characters of date and time and a "Z".
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        second < 0 || text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    std::size_t at = 19;
    int millis = 0;
    if (text[at] == '.') {
        // The scale falls from 100 to 10 to 1 and then to 0, so ".1234" gives 123 and further
        // digits are passed over without effect.
        int scale = 100;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            millis += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    qint64 offsetMinutes = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
        offsetMinutes = 0;
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
        const int hours = digits(text, at + 1, 2), minutes = digits(text, at + 4, 2);
        if (hours < 0 || minutes < 0) {
            return std::nullopt;
        }
        // The offset is subtracted below to get to UTC: "1970-01-01T02:00:00+02:00" has 120
        // minutes both in its time and in its offset, and so gives 0.
        offsetMinutes = (text[at] == '-' ? -1 : 1) * (hours * 60 + minutes);
    } else {
        return std::nullopt;
    }
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // The test above lets through up to 31 days for any month; this one refuses dates such as 30
    // February.
    if (!QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    return ((days * 24 + hour) * 60 + minute - offsetMinutes) * 60'000 + qint64(second) * 1000 + millis;
}

// Local calendar days as instants: finds the day of an instant by its place among the days' starts.
class LocalDays {
public:
    LocalDays(const QDate& first, const QDate& last) {
        // Goes one day past the last, so that the last day has an end as well. Each start is asked
        // of the calendar, not stepped by 24 hours, because days with a clock change are shorter
        // or longer.
        for (QDate day = first; day <= last.addDays(1); day = day.addDays(1)) {
            m_starts.push_back(day.startOfDay().toMSecsSinceEpoch());
            m_days.push_back(day);
        }
    }

    QDate dayOf(qint64 instant) const {
        // Finds the first start after the instant; the day before it is the one wanted. An instant
        // exactly at a start belongs to the day it begins. Outside the known days there is no such
        // pair, and the slower conversion is used.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), instant);
        if (next == m_starts.begin() || next == m_starts.end()) {
            return QDateTime::fromMSecsSinceEpoch(instant).date();
        }
        return m_days[static_cast<std::size_t>(next - m_starts.begin() - 1)];
    }

private:
    std::vector<qint64> m_starts;
    std::vector<QDate> m_days;
};

}  // namespace

// Converts to local time before taking the date, which may differ from the date in the given
// time's own zone.
QDateTime ReportCounting::midnight(const QDateTime& time) { return time.toLocalTime().date().startOfDay(); }

std::vector<DailyPoint> ReportCounting::callsByDay(const Json& calls, const QDateTime& from, const QDateTime& to) {
    checkRows(calls, "call_logs");
    const QDate first = from.toLocalTime().date();
    const QDate last = to.toLocalTime().date();
    QMap<QDate, DailyPoint> days;
    // Every day of the range gets a point up front, so days without calls appear with zeros.
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        days.insert(day, DailyPoint{day.startOfDay()});
    }
    const LocalDays local(first, last);
    for (const Json& row : calls) {
        const std::string* started = textOf(row, "call_logs", "started_at");
        if (!started) {
            continue;
        }
        QDate date;
        if (const std::optional<qint64> instant = fastInstant(*started)) {
            date = local.dayOf(*instant);
        } else if (const std::optional<QDateTime> parsed = BackendTimestamp::parse(QString::fromStdString(*started))) {
            date = parsed->toLocalTime().date();
        } else {
            // A call whose start cannot be read belongs to no day and is left out, like one
            // without a start.
            continue;
        }
        auto bucket = days.find(date);
        if (bucket == days.end()) {
            // A call on a day outside the range is kept under a point of its own, and the map puts
            // it in date order.
            bucket = days.insert(date, DailyPoint{date.startOfDay()});
        }
        if (textIs(row, "call_logs", "direction", "inbound")) {
            ++bucket->inbound;
        } else {
            ++bucket->outbound;
        }
        if (talkSeconds(row, "call_logs") > 0) {
            ++bucket->answered;
        }
    }
    return std::vector<DailyPoint>(days.cbegin(), days.cend());
}

BookingFunnel ReportCounting::bookingFunnel(const Json& bookings) {
    BookingFunnel funnel;
    std::unordered_map<std::string, int> perCategory;
    // Names in order of first appearance, since the hash map has no order of its own.
    std::vector<std::string> order;
    checkRows(bookings, "bookings");
    for (const Json& row : bookings) {
        ++funnel.total;
        if (textIs(row, "bookings", "booking_status", "confirmed")) {
            ++funnel.confirmed;
        } else if (textIs(row, "bookings", "booking_status", "rejected")) {
            ++funnel.rejected;
        } else {
            ++funnel.other;
        }
        const std::string* name = nullptr;
        const auto category = row.find("booking_categories");
        // A missing or null category, or one with a null name, counts as "Uncategorised". A value
        // of another type, such as a list, is an error.
        if (category != row.end() && category->is_object()) {
            name = textOf(*category, "bookings.booking_categories", "name");
        } else if (category != row.end() && !category->is_null()) {
            throw RowTypeError(QStringLiteral("bookings.booking_categories"), QStringLiteral("an object"));
        }
        const std::string key = name ? *name : std::string("Uncategorised");
        const auto [slot, added] = perCategory.try_emplace(key, 0);
        if (added) {
            order.push_back(key);
        }
        ++slot->second;
    }
    for (const std::string& name : order) {
        funnel.byCategory.emplace_back(perCategory.at(name), QString::fromStdString(name));
    }
    // Stable, so equal counts stay in order of appearance: A, B, B, C gives B 2, A 1, C 1.
    std::stable_sort(funnel.byCategory.begin(), funnel.byCategory.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return funnel;
}

std::vector<AgentPerformance> ReportCounting::agentPerformance(const Json& profiles, const Json& calls,
                                                               const Json& bookings, const Json& leads) {
    std::vector<AgentPerformance> entries;
    std::unordered_map<std::string, std::size_t> byId;
    for (const RowReader& row : RowReader::rows(profiles, QStringLiteral("profiles"))) {
        AgentPerformance entry;
        entry.id = row.requiredText("id");
        entry.fullName = row.text("full_name").value_or(QStringLiteral("Unnamed"));
        // Stores the position, not a pointer, because the vector may move its entries as it grows.
        // It must run before the entry is moved from. A repeated id keeps its first position, so
        // the second entry stays at zero and is removed at the end.
        byId.emplace(entry.id.toStdString(), entries.size());
        entries.push_back(std::move(entry));
    }
    // Null for a row without an id or with the id of someone not among the profiles; such rows are
    // skipped. The pointer holds because no entries are added from here on.
    const auto entryOf = [&](const Json& row, const char* table, const char* key) -> AgentPerformance* {
        const std::string* id = textOf(row, table, key);
        const auto found = id ? byId.find(*id) : byId.end();
        return found == byId.end() ? nullptr : &entries[found->second];
    };
    checkRows(calls, "call_logs");
    for (const Json& row : calls) {
        if (AgentPerformance* entry = entryOf(row, "call_logs", "user_id")) {
            ++entry->calls;
            entry->talkSeconds += talkSeconds(row, "call_logs");
        }
    }
    checkRows(bookings, "bookings");
    for (const Json& row : bookings) {
        if (AgentPerformance* entry = entryOf(row, "bookings", "agent_id")) {
            ++entry->bookings;
            if (textIs(row, "bookings", "booking_status", "confirmed")) {
                ++entry->confirmed;
            }
        }
    }
    checkRows(leads, "leads");
    for (const Json& row : leads) {
        AgentPerformance* entry = entryOf(row, "leads", "assigned_agent_id");
        // A lead counts as worked with any status but "new", and also with none.
        if (entry && !textIs(row, "leads", "call_status", "new")) {
            ++entry->leadsWorked;
        }
    }
    // Removes those with nothing to show. This must follow all the counting, as it shifts the
    // positions kept in byId.
    std::erase_if(entries, [](const AgentPerformance& entry) {
        return entry.calls == 0 && entry.bookings == 0 && entry.leadsWorked == 0;
    });
    // Most calls first; equals keep the order of the profiles, so calls of 3, 5 and 3 give the
    // second, the first and then the third.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AgentPerformance& a, const AgentPerformance& b) { return a.calls > b.calls; });
    return entries;
}

}  // namespace zelmo
