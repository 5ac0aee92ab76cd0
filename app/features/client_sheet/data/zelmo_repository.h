#pragma once

#include "base/json.h"
#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_day.h"
#include "features/client_sheet/domain/zelmo_month.h"
#include "features/client_sheet/domain/zelmo_row.h"
#include "features/client_sheet/domain/zelmo_row_change.h"
#include "features/client_sheet/domain/zelmo_year.h"

#include "supabase/filter.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <exception>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Every backend access of the client sheet: its years, months, days, columns and rows, the two
// searches, the writes, a row's history and the people who can be a row's agent. Every failure leaves
// as an AppFailure. Holds the client handle and the row count of each day it read whole; orders are
// descending with nulls last.
//
// Lists that may grow past the server's 1,000-row cap (a day's rows, a month's row counts, the
// agents) are read page by page, so none stops short without notice.
class ZelmoRepository {
public:
    // The row columns every row read asks for, both profiles' names embedded.
    static constexpr const char* kRowSelect =
        "id, day_id, note_a, note_b, date_booked, site, tour_date, tour_time, primary_number, secondary_number, "
        "primary_number_e164, secondary_number_e164, last_name, first_name, spouse_cohab, tf, sex, age, score, job, "
        "credit, income, marital, zip, gift1, email, agent_id, closer, verifier, status, contact_id, row_color, "
        "cell_highlights, extra_data, is_spacer, sort_order, updated_at, "
        "agent:profiles!zelmo_clients_agent_id_fkey(full_name), "
        "updated_by:profiles!zelmo_clients_updated_by_fkey(full_name)";

    // What a write fails with when the row changed (or went) since it was loaded; the caller reloads
    // the rows and shows the message.
    static constexpr const char* kRowChangedCode = "row_changed";
    static constexpr const char* kRowChangedMessage =
        "This row was changed by someone else. It has been reloaded; make your change again.";

    // Whether `error` is the failure of a write to a row that changed since it was loaded.
    static bool isRowChanged(std::exception_ptr error);

    // Someone who can be named as a row's agent.
    struct Agent {
        QString id;
        QString name;
        bool operator==(const Agent&) const = default;
    };

    // Where a day is filed: its month and that month's year.
    struct DayPlace {
        QString yearId;
        QString monthId;
        bool operator==(const DayPlace&) const = default;
    };

    // `client` must outlive the repository and every operation it started.
    explicit ZelmoRepository(supabase::SupabaseClient* client) : m_client(client) {}

    // Newest year first.
    QCoro::Task<std::vector<ZelmoYear>> years() const;
    // Stores the year with the signed-in user as its creator.
    QCoro::Task<ZelmoYear> createYear(int year) const;
    // The year's months, highest sort order first (then by name).
    QCoro::Task<std::vector<ZelmoMonth>> months(QString yearId) const;
    // Stores the name trimmed and upper case, and the month number as its sort order too.
    QCoro::Task<ZelmoMonth> createMonth(QString yearId, QString name, int monthNumber) const;
    // The month's days, latest date first, each with the number of rows it holds (spacers included).
    QCoro::Task<std::vector<ZelmoDay>> days(QString monthId) const;
    // The day's month and year; none when the day is gone or out of reach.
    QCoro::Task<std::optional<DayPlace>> dayPlace(QString dayId) const;
    // Stores the local calendar date of `date`; the backend adds the label and sort order.
    QCoro::Task<ZelmoDay> createDay(QString monthId, QDateTime date) const;
    // The visible columns, highest sort order first.
    QCoro::Task<std::vector<ZelmoColumn>> columns() const;
    // Every row of the day, by sort order then creation time, narrowed by the day search when `search`
    // is not blank.
    QCoro::Task<std::vector<ZelmoRow>> rows(QString dayId, std::optional<QString> search = std::nullopt) const;
    // One row as stored now; none when it is gone or out of reach.
    QCoro::Task<std::optional<ZelmoRow>> row(QString id) const;
    // Every row of any day matching `text`, most recently updated first; a blank text gives none
    // without asking the backend.
    QCoro::Task<std::vector<ZelmoRow>> searchAll(QString text) const;
    // A new row at the end of the day: its sort order is below every row the day holds (0 for the first).
    QCoro::Task<ZelmoRow> addRow(QString dayId, bool isSpacer) const;
    QCoro::Task<> deleteRows(QStringList ids) const;
    // The three writes below fail with kRowChangedMessage when the row is no longer there to update.
    QCoro::Task<> setRowColor(QString rowId, QString colorKey) const;
    // Colours every row of `rowIds` in one write and gives the ids of those no longer there to colour
    // (deleted by someone else, or out of reach): they are skipped, the others are coloured.
    QCoro::Task<QStringList> setRowsColor(QStringList rowIds, QString colorKey) const;
    // Writes `value` (text, number or null) into the row's cell of `column`. A system column is one
    // column of the row; any other is a key of the row's extra data, whose whole object is written
    // back, so that write applies only while the row is as loaded (else kRowChangedMessage).
    QCoro::Task<> updateCell(ZelmoColumn column, ZelmoRow row, Json value) const;
    // Sets the highlight of one cell, or removes it for none. The whole highlight object is written
    // back, so the write applies only while the row is as loaded (else kRowChangedMessage).
    QCoro::Task<> setCellHighlight(std::optional<QString> colorKey, QString columnKey, ZelmoRow row) const;
    // Every change of the row, newest first.
    QCoro::Task<std::vector<ZelmoRowChange>> history(QString rowId) const;
    // Every active profile, names from A to Z; a profile without a name is "Unnamed".
    QCoro::Task<std::vector<Agent>> agents() const;

    // The local calendar date of `date` as "YYYY-MM-DD".
    static QString _isoDate(const QDateTime& date);
    // The "or" filter of a search over `columns`: none for a blank text; otherwise each column
    // containing the trimmed text, commas read as spaces, ignoring case. Every character of the text
    // stands for itself.
    static std::optional<supabase::Filter> searchFilter(const std::optional<QString>& text, const QStringList& columns);

private:
    supabase::SupabaseClient* m_client;
    // How many rows each day held when it was last read whole (no search): a day is read again after
    // every edit, and knowing its size lets all of its pages be asked for at once.
    std::shared_ptr<QHash<QString, int>> m_dayRowCounts = std::make_shared<QHash<QString, int>>();
};

}  // namespace zelmo
