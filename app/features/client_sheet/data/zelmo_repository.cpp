/*
 * Turns each sheet operation into a Supabase query and its JSON reply into domain records.
 * Operations run inside asAppFailure, so errors raised by the query, the parsing or the row checks
 * leave in one form. Updates of a single row end in updateOne, which needs the row's id back;
 * those that write back a whole JSON object first pass through unchangedSinceLoaded. Reads that
 * can outgrow one reply go through PagedReader. The row count that an unsearched day read stores
 * is the one piece of state kept between calls, and the next read of that day uses it.
 */
#include "features/client_sheet/data/zelmo_repository.h"

#include "core/data/like_pattern.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"

#include "supabase/order_direction.h"

#include <QSet>

namespace zelmo {
namespace {

const QString kYears = QStringLiteral("zelmo_years");
const QString kMonths = QStringLiteral("zelmo_months");
const QString kDays = QStringLiteral("zelmo_days");
const QString kClients = QStringLiteral("zelmo_clients");
// Besides matching single rows, this is the key column handed to PagedReader by each paged read,
// so the selects of those reads include it.
const QString kId = QStringLiteral("id");
// Shared by the list read and the insert, so a month just created is parsed from the same fields
// as a listed one. kDaySelect does the same for days.
const QString kMonthSelect = QStringLiteral("id, year_id, name, month_number, sort_order");
const QString kDaySelect = QStringLiteral("id, month_id, day_date, day_label, sort_order");
// The gap between a day's last row and a row added after it.
constexpr int kRowSortStep = 10;

// The two searches cover different columns: status and note_a are matched only within a day,
// secondary_number only across days. A text found only in a secondary number therefore shows in
// searchAll and not in the day's narrowed rows.
const QStringList kDaySearchColumns = {"first_name", "last_name", "primary_number", "email", "status", "note_a"};
const QStringList kSearchAllColumns = {"first_name", "last_name", "primary_number", "secondary_number", "email"};

// With nobody signed in this gives a JSON null rather than leaving the key out, so the write
// stores an empty user instead of keeping the previous one.
Json userIdOf(supabase::SupabaseClient* client) {
    const std::optional<QString> id = client->auth().currentUserId();
    return id ? Json(id->toStdString()) : Json(nullptr);
}

// Keeps the order of the reply, which is the order the query asked for. Record needs a static
// fromMap taking the row's JSON; the table name goes to RowReader along with the rows.
template <class Record>
std::vector<Record> recordsOf(const Json& rows, const QString& table) {
    std::vector<Record> records;
    records.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, table)) {
        records.push_back(Record::fromMap(row.json()));
    }
    return records;
}

// Used by both colour writes, so colouring one row or many records the user in the same way.
Json colorValues(supabase::SupabaseClient* client, const QString& colorKey) {
    return Json{{"row_color", colorKey.toStdString()}, {"updated_by", userIdOf(client)}};
}

// The code is what isRowChanged looks for and the message is what the user reads, so the two have
// to travel together.
AppFailure rowChanged() {
    return AppFailure(QString::fromLatin1(ZelmoRepository::kRowChangedMessage),
                      QString::fromLatin1(ZelmoRepository::kRowChangedCode));
}

// An update of one row that returns the row's id, so that a write matching no row (gone, changed
// since it was loaded, or out of the user's reach) is reported instead of passing for a save.
QCoro::Task<> updateOne(supabase::QueryBuilder update) {
    // The check below depends on this select: the returned ids are the evidence that a row was
    // matched.
    update.select(kId);
    const Json written = co_await update.execute();
    if (!written.is_array() || written.empty()) {
        throw rowChanged();
    }
}

// Narrows a whole-object write to the row as it was loaded.
void unchangedSinceLoaded(supabase::QueryBuilder& update, const ZelmoRow& row) {
    // The condition is part of the update itself, so the backend compares and writes in one step.
    // Loading the row first and comparing here would leave a gap in which another write could slip
    // in.
    update.eq(kId, row.id);
    if (row.updatedAtText) {
        update.eq(QStringLiteral("updated_at"), *row.updatedAtText);
    } else {
        // SQL equality with null matches nothing, so a row loaded without an update time needs an
        // "is null" test; with eq its write would fail each time.
        update.is(QStringLiteral("updated_at"), std::nullopt);
    }
}

}  // namespace

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards.

QString ZelmoRepository::_isoDate(const QDateTime& date) {
    // Converting to local time comes first because it can move the day: 23:30 UTC is already the
    // next day at UTC+2. The padding gives fixed widths, so month 3 is written as 03.
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<supabase::Filter> ZelmoRepository::searchFilter(const std::optional<QString>& text,
                                                              const QStringList& columns) {
    // A missing text and one made only of spaces both end up empty here, which callers take as "no
    // search".
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // "Last, First" is looked for as "Last  First".
    const QString pattern = LikePattern::containing(QString(trimmed).replace(QLatin1Char(','), QLatin1Char(' ')));
    // One condition per column, joined by "or": a row matches as soon as a single column contains
    // the whole pattern. The words of the text are not spread over several columns.
    QList<supabase::Filter> conditions;
    for (const QString& column : columns) {
        conditions.append(supabase::Filter::ilike(column, pattern));
    }
    return supabase::Filter::anyOf(std::move(conditions));
}

QCoro::Task<std::vector<ZelmoYear>> ZelmoRepository::years() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<ZelmoYear>> {
        QCoro::Task<Json> read = m_client->from(kYears)
                                     .select(QStringLiteral("id, year"))
                                     .order(QStringLiteral("year"), supabase::descending)
                                     .execute();
        const Json rows = co_await std::move(read);
        co_return recordsOf<ZelmoYear>(rows, kYears);
    });
}

QCoro::Task<ZelmoYear> ZelmoRepository::createYear(int year) const {
    return asAppFailure([this, year]() -> QCoro::Task<ZelmoYear> {
        Json values{{"year", year}, {"created_by", userIdOf(m_client)}};
        // Selecting after the insert brings back the stored row, so the returned year carries the
        // id it has in the table. The other create methods work the same way.
        QCoro::Task<Json> insert = m_client->from(kYears).insert(std::move(values)).select(QStringLiteral("id, year")).single();
        const Json row = co_await std::move(insert);
        co_return ZelmoYear::fromMap(row);
    });
}

QCoro::Task<std::vector<ZelmoMonth>> ZelmoRepository::months(QString yearId) const {
    return asAppFailure([this, yearId = std::move(yearId)]() mutable -> QCoro::Task<std::vector<ZelmoMonth>> {
        QCoro::Task<Json> read = m_client->from(kMonths)
                                     .select(kMonthSelect)
                                     .eq(QStringLiteral("year_id"), yearId)
                                     .order(QStringLiteral("sort_order"), supabase::descending)
                                     .order(QStringLiteral("name"), supabase::descending)
                                     .execute();
        const Json rows = co_await std::move(read);
        co_return recordsOf<ZelmoMonth>(rows, kMonths);
    });
}

QCoro::Task<ZelmoMonth> ZelmoRepository::createMonth(QString yearId, QString name, int monthNumber) const {
    return asAppFailure([this, yearId = std::move(yearId), name = std::move(name),
                         monthNumber]() mutable -> QCoro::Task<ZelmoMonth> {
        // For " march " and 3 this stores the name "MARCH" with 3 as both month number and sort
        // order. As months are read by descending sort order, later months come first.
        Json values{{"year_id", yearId.toStdString()},
                    {"name", name.trimmed().toUpper().toStdString()},
                    {"month_number", monthNumber},
                    {"sort_order", monthNumber}};
        QCoro::Task<Json> insert = m_client->from(kMonths).insert(std::move(values)).select(kMonthSelect).single();
        const Json row = co_await std::move(insert);
        co_return ZelmoMonth::fromMap(row);
    });
}

QCoro::Task<std::vector<ZelmoDay>> ZelmoRepository::days(QString monthId) const {
    supabase::SupabaseClient* const client = m_client;
    // Capturing by reference works because this method is itself a coroutine: it awaits the inner
    // task, so its frame, with monthId and client, lives until the task ends. Methods that return
    // the task directly move their arguments into the lambda instead.
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<ZelmoDay>> {
        QCoro::Task<Json> read = client->from(kDays)
                                     .select(kDaySelect)
                                     .eq(QStringLiteral("month_id"), monthId)
                                     .order(QStringLiteral("day_date"), supabase::descending)
                                     .execute();
        const Json dayRows = co_await std::move(read);
        const std::vector<ZelmoDay> days = recordsOf<ZelmoDay>(dayRows, kDays);
        // A month without days is answered after one request, with no counts to ask for.
        if (days.empty()) {
            co_return days;
        }
        // One exact count per day, all asked at once: a busy month holds more rows than one reply
        // carries, and counting them here would read every row's day.
        std::vector<QCoro::Task<qint64>> counting;
        counting.reserve(days.size());
        for (const ZelmoDay& day : days) {
            counting.push_back(client->from(kClients).eq(QStringLiteral("day_id"), day.id).count());
        }
        std::vector<ZelmoDay> counted;
        counted.reserve(days.size());
        // counting[i] belongs to days[i], so the counts are awaited by index. Whichever reply
        // arrives first, the days keep their order, latest date first.
        for (std::size_t i = 0; i < days.size(); ++i) {
            const qint64 rows = co_await std::move(counting[i]);
            counted.push_back(days[i].withRowCount(int(rows)));
        }
        co_return counted;
    });
}

QCoro::Task<std::optional<ZelmoRepository::DayPlace>> ZelmoRepository::dayPlace(QString dayId) const {
    return asAppFailure([this, dayId = std::move(dayId)]() mutable -> QCoro::Task<std::optional<DayPlace>> {
        QCoro::Task<Json> read = m_client->from(kDays)
                                     .select(QStringLiteral("month_id, month:zelmo_months(year_id)"))
                                     .eq(kId, dayId)
                                     .maybeSingle();
        const Json day = co_await std::move(read);
        // maybeSingle gives null when no day matches, which is an ordinary answer here and not a
        // failure.
        if (day.is_null()) {
            co_return std::nullopt;
        }
        const RowReader reader(day, kDays);
        const QString monthId = reader.requiredText("month_id");
        // The year comes from the month embedded in the same reply, which saves a second request.
        // If the embedded month gives no year, the place would be incomplete, so none is returned.
        const std::optional<QString> yearId = reader.embeddedText("month", "year_id");
        if (!yearId) {
            co_return std::nullopt;
        }
        co_return DayPlace{.yearId = *yearId, .monthId = monthId};
    });
}

QCoro::Task<ZelmoDay> ZelmoRepository::createDay(QString monthId, QDateTime date) const {
    return asAppFailure([this, monthId = std::move(monthId),
                         date = std::move(date)]() mutable -> QCoro::Task<ZelmoDay> {
        // Only the calendar date is sent; the time of day in the argument is dropped. The select
        // brings the label and sort order back with the new row.
        Json values{{"month_id", monthId.toStdString()}, {"day_date", _isoDate(date).toStdString()}};
        QCoro::Task<Json> insert = m_client->from(kDays).insert(std::move(values)).select(kDaySelect).single();
        const Json row = co_await std::move(insert);
        co_return ZelmoDay::fromMap(row);
    });
}

QCoro::Task<std::vector<ZelmoColumn>> ZelmoRepository::columns() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<ZelmoColumn>> {
        QCoro::Task<Json> read =
            m_client->from(QStringLiteral("zelmo_column_defs"))
                .select(QStringLiteral("id, column_key, label, data_type, options, is_system, is_visible, width, sort_order"))
                .eq(QStringLiteral("is_visible"), true)
                .order(QStringLiteral("sort_order"), supabase::descending)
                .execute();
        const Json rows = co_await std::move(read);
        co_return recordsOf<ZelmoColumn>(rows, QStringLiteral("zelmo_column_defs"));
    });
}

QCoro::Task<std::vector<ZelmoRow>> ZelmoRepository::rows(QString dayId, std::optional<QString> search) const {
    // The shared pointer is copied into this frame because the count is stored after the await,
    // when the repository may already be gone.
    const std::shared_ptr<QHash<QString, int>> dayRowCounts = m_dayRowCounts;
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<ZelmoRow>> {
        supabase::QueryBuilder query = m_client->from(kClients).select(QString::fromLatin1(kRowSelect));
        query.eq(QStringLiteral("day_id"), dayId);
        // A blank search gives no filter, so it counts as a whole read and also updates the stored
        // row count.
        const auto filter = searchFilter(search, kDaySearchColumns);
        if (filter) {
            query.filter(*filter);
        }
        query.order(QStringLiteral("sort_order"), supabase::descending)
            .order(QStringLiteral("created_at"), supabase::descending);
        // A day read before (the reload after an edit) has all its pages asked for at once.
        const auto known = filter ? dayRowCounts->constEnd() : dayRowCounts->constFind(dayId);
        // A searched read is sent down the unknown-size path, since the day's full count says
        // nothing about how many rows will match. The iterator is used up before the first
        // suspension, so a later insert into the hash by another read cannot invalidate it while
        // it is needed.
        QCoro::Task<Json> read = known == dayRowCounts->constEnd()
                                     ? PagedReader::readAll(std::move(query), kId)
                                     : PagedReader::readAllExpecting(std::move(query), kId, *known);
        const Json rows = co_await std::move(read);
        // Only a whole read may set the count. If a search finding 12 of a day's 2,300 rows were
        // stored, the next full read would expect 12.
        if (!filter) {
            dayRowCounts->insert(dayId, int(rows.size()));
        }
        co_return recordsOf<ZelmoRow>(rows, kClients);
    });
}

// Compares the code and not the message, so the wording shown to the user can change without
// affecting callers.
bool ZelmoRepository::isRowChanged(std::exception_ptr error) {
    return AppFailure::from(std::move(error)).code() == QLatin1String(kRowChangedCode);
}

QCoro::Task<std::optional<ZelmoRow>> ZelmoRepository::row(QString id) const {
    return asAppFailure([this, id = std::move(id)]() mutable -> QCoro::Task<std::optional<ZelmoRow>> {
        QCoro::Task<Json> read = m_client->from(kClients).select(QString::fromLatin1(kRowSelect)).eq(kId, id).maybeSingle();
        const Json row = co_await std::move(read);
        // Null means no row matched; callers get an empty optional and can tell this from a failed
        // request, which throws.
        if (row.is_null()) {
            co_return std::nullopt;
        }
        co_return ZelmoRow::fromMap(row);
    });
}

QCoro::Task<std::vector<ZelmoRow>> ZelmoRepository::searchAll(QString text) const {
    // Built before anything is sent, so a blank text returns at once instead of reading the rows
    // of every day.
    const auto filter = searchFilter(text, kSearchAllColumns);
    if (!filter) {
        co_return std::vector<ZelmoRow>{};
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<ZelmoRow>> {
        // Rows of any day: each brings its day's date along, which the results show.
        QCoro::Task<Json> read = PagedReader::readAll(m_client->from(kClients)
                                                          .select(QString::fromLatin1(kRowSelect) + QStringLiteral(", zelmo_days(day_date)"))
                                                          .filter(*filter)
                                                          .order(QStringLiteral("updated_at"), supabase::descending),
                                                      kId);
        const Json rows = co_await std::move(read);
        co_return recordsOf<ZelmoRow>(rows, kClients);
    });
}

QCoro::Task<ZelmoRow> ZelmoRepository::addRow(QString dayId, bool isSpacer) const {
    return asAppFailure([this, dayId = std::move(dayId), isSpacer]() mutable -> QCoro::Task<ZelmoRow> {
        // The day's rows read highest sort order first: a new row goes below the lowest, so it shows at the
        // end of the day whatever the search narrows the grid to.
        QCoro::Task<Json> readLowest = m_client->from(kClients)
                                           .select(QStringLiteral("sort_order"))
                                           .eq(QStringLiteral("day_id"), dayId)
                                           .order(QStringLiteral("sort_order"), supabase::ascending)
                                           .limit(1)
                                           .maybeSingle();
        const Json lowest = co_await std::move(readLowest);
        // The step is subtracted because lower numbers show further down: with a lowest value of
        // -20 the new row gets -30. An empty day gives no object, so its first row gets 0 and the
        // next -10.
        const int sortOrder = lowest.is_object() ? lowest.value("sort_order", 0) - kRowSortStep : 0;
        Json values{{"day_id", dayId.toStdString()}, {"is_spacer", isSpacer}, {"sort_order", sortOrder}};
        QCoro::Task<Json> insert =
            m_client->from(kClients).insert(std::move(values)).select(QString::fromLatin1(kRowSelect)).single();
        const Json row = co_await std::move(insert);
        co_return ZelmoRow::fromMap(row);
    });
}

QCoro::Task<> ZelmoRepository::deleteRows(QStringList ids) const {
    // An empty list ends here without a request.
    if (ids.isEmpty()) {
        co_return;
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        QList<supabase::FilterValue> values(ids.cbegin(), ids.cend());
        QCoro::Task<Json> remove = m_client->from(kClients).remove().in(kId, std::move(values)).execute();
        // The reply is not examined, so ids that match no row pass silently, unlike in the
        // updates: a row already gone is as the caller wanted it.
        co_await std::move(remove);
    });
}

QCoro::Task<> ZelmoRepository::setRowColor(QString rowId, QString colorKey) const {
    return asAppFailure([this, rowId = std::move(rowId), colorKey = std::move(colorKey)]() mutable -> QCoro::Task<> {
        supabase::QueryBuilder update = m_client->from(kClients);
        // Matches on the id alone. The colour is a column of its own, so an edit made elsewhere in
        // the row since it was loaded neither blocks this write nor is overwritten by it.
        update.update(colorValues(m_client, colorKey)).eq(kId, rowId);
        QCoro::Task<> write = updateOne(std::move(update));
        co_await std::move(write);
    });
}

QCoro::Task<QStringList> ZelmoRepository::setRowsColor(QStringList rowIds, QString colorKey) const {
    if (rowIds.isEmpty()) {
        co_return QStringList();
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<QStringList> {
        supabase::QueryBuilder update = m_client->from(kClients);
        update.update(colorValues(m_client, colorKey))
            .in(kId, QList<supabase::FilterValue>(rowIds.cbegin(), rowIds.cend()))
            .select(kId);
        // updateOne is not used here because a partial match is a valid result: the returned ids
        // are compared with the requested ones below.
        const Json written = co_await update.execute();
        QSet<QString> coloured;
        for (const RowReader& row : RowReader::rows(written, kClients)) {
            coloured.insert(row.requiredText("id"));
        }
        QStringList gone;
        // Walking the requested ids keeps the caller's order. With a, b and c requested and a and
        // c returned, the result is b; an empty result means that all were coloured.
        for (const QString& id : rowIds) {
            if (!coloured.contains(id)) {
                gone << id;
            }
        }
        co_return gone;
    });
}

QCoro::Task<> ZelmoRepository::updateCell(ZelmoColumn column, ZelmoRow row, Json value) const {
    return asAppFailure([this, column = std::move(column), row = std::move(row),
                         value = std::move(value)]() mutable -> QCoro::Task<> {
        Json values{{"updated_by", userIdOf(m_client)}};
        supabase::QueryBuilder update = m_client->from(kClients);
        // A system cell is its own column, named by the column's key, so the id is enough to match
        // and edits to different cells of one row do not collide. For two edits of the same cell,
        // the later one stays.
        if (column.isSystem) {
            values[column.key.toStdString()] = std::move(value);
            update.update(std::move(values)).eq(kId, row.id);
        } else {
            // Starts from the loaded object so that the other keys survive. With a=1 and b=2
            // loaded, setting b to 5 writes a=1, b=5; if someone had set a to 9 meanwhile, that
            // would be undone, hence the check on the update time.
            Json extra = row.extraData;
            extra[column.key.toStdString()] = std::move(value);
            values["extra_data"] = std::move(extra);
            update.update(std::move(values));
            unchangedSinceLoaded(update, row);
        }
        QCoro::Task<> write = updateOne(std::move(update));
        co_await std::move(write);
    });
}

QCoro::Task<> ZelmoRepository::setCellHighlight(std::optional<QString> colorKey, QString columnKey, ZelmoRow row) const {
    return asAppFailure([this, colorKey = std::move(colorKey), columnKey = std::move(columnKey),
                         row = std::move(row)]() mutable -> QCoro::Task<> {
        // Works on a copy holding all of the row's highlights, since the stored object is replaced
        // whole. Erasing a column that has no highlight changes nothing, but the write is still
        // sent.
        std::map<QString, QString> highlights = row.cellHighlights;
        if (colorKey) {
            highlights[columnKey] = *colorKey;
        } else {
            highlights.erase(columnKey);
        }
        // Starting from an explicit object matters when the last highlight is removed: an empty
        // object is stored, where a default Json would be null.
        Json object = Json::object();
        for (const auto& [column, key] : highlights) {
            object[column.toStdString()] = key.toStdString();
        }
        Json values{{"cell_highlights", std::move(object)}, {"updated_by", userIdOf(m_client)}};
        supabase::QueryBuilder update = m_client->from(kClients);
        update.update(std::move(values));
        unchangedSinceLoaded(update, row);
        QCoro::Task<> write = updateOne(std::move(update));
        co_await std::move(write);
    });
}

QCoro::Task<std::vector<ZelmoRowChange>> ZelmoRepository::history(QString rowId) const {
    return asAppFailure([this, rowId = std::move(rowId)]() mutable -> QCoro::Task<std::vector<ZelmoRowChange>> {
        // The name of whoever made each change is embedded from profiles, so one paged read is
        // enough to show the history.
        QCoro::Task<Json> read =
            PagedReader::readAll(m_client->from(QStringLiteral("zelmo_row_history"))
                                     .select(QStringLiteral("id, changes, created_at, changed_by:profiles(full_name)"))
                                     .eq(QStringLiteral("row_id"), rowId)
                                     .order(QStringLiteral("created_at"), supabase::descending),
                                 kId);
        const Json rows = co_await std::move(read);
        co_return recordsOf<ZelmoRowChange>(rows, QStringLiteral("zelmo_row_history"));
    });
}

QCoro::Task<std::vector<ZelmoRepository::Agent>> ZelmoRepository::agents() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<ZelmoRepository::Agent>> {
        supabase::QueryBuilder query = m_client->from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name"));
        query.eq(QStringLiteral("is_active"), true).order(QStringLiteral("full_name"), supabase::ascending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), kId);
        const Json rows = co_await std::move(read);
        std::vector<Agent> agents;
        agents.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("profiles"))) {
            // A null name and an empty one are treated alike. The backend sorted by the stored
            // name before this replacement, so "Unnamed" entries are not placed among the names
            // starting with U.
            const QString name = row.text("full_name").value_or(QString());
            agents.push_back({.id = row.requiredText("id"), .name = name.isEmpty() ? QStringLiteral("Unnamed") : name});
        }
        co_return agents;
    });
}

}  // namespace zelmo
