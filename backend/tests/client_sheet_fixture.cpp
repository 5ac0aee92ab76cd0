/*
 * Gives each client sheet test a year, a month and a day to work in, and clears them away again.
 * SetUp() inserts the three from the top down, because each needs the id of the one above it, and
 * row() then adds client rows to that day. TearDown() deletes just the year and leaves it to the
 * database to remove what hangs below it.
 */
#include "client_sheet_fixture.h"

#include <QRandomGenerator>

namespace zelmo::backend_tests {

void ClientSheetTest::SetUp() {
    ContactsLeadsTest::SetUp();
    // A skip in the base SetUp() ends that function alone, so without this check the inserts would
    // run with no backend.
    if (IsSkipped()) {
        return;
    }
    // Years are unique across the sheet; tests running side by side each take a free one.
    for (int attempt = 0; attempt < 20 && yearId.isEmpty(); ++attempt) {
        // The upper bound is exclusive, so the years drawn are 2300 to 2998.
        year = QRandomGenerator::global()->bounded(2300, 2999);
        // A year already taken returns no row, yearId stays empty and the loop draws again, up to
        // 20 times.
        yearId = value(QStringLiteral("insert into zelmo_years (year) values (%1) on conflict do nothing returning id").arg(year));
    }
    ASSERT_FALSE(yearId.isEmpty());
    monthId = value(QStringLiteral("insert into zelmo_months (year_id, name, month_number, sort_order) values ('%1', 'MARCH', 3, 3) "
                                   "returning id")
                        .arg(yearId));
    dayId = value(QStringLiteral("insert into zelmo_days (month_id, day_date) values ('%1', '%2-03-05') returning id").arg(monthId).arg(year));
}

void ClientSheetTest::TearDown() {
    // The id is empty when the test was skipped or no free year was found; then there is nothing
    // to delete.
    if (!yearId.isEmpty()) {
        client.sql(QStringLiteral("delete from zelmo_years where id = '%1'").arg(yearId));
    }
    ContactsLeadsTest::TearDown();
}

// Both arguments are pasted into the statement as SQL, so text values must bring their own quotes.
// The result is the new row's id.
QString ClientSheetTest::row(const QString& columns, const QString& values) {
    return value(QStringLiteral("insert into zelmo_clients (day_id, %1) values ('%2', %3) returning id").arg(columns, dayId, values));
}

}  // namespace zelmo::backend_tests
