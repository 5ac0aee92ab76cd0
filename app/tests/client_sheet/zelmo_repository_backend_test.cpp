/*
 * Runs ZelmoRepository against a real backend, signed in as different roles, to check what the
 * server's rules and triggers do with its reads and writes. The fixture prepares a year, month and
 * day by direct SQL, and the tests then work through the repository, rereading rows to see what
 * was stored. They cover cell history, refused writes on a stale copy, days longer than one server
 * page, and who may see or extend the calendar. A write that sends a whole object needs a freshly
 * read row, so the order of reads and writes matters throughout.
 */
#include "../support/failure_of.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "core/errors/app_failure.h"
#include "features/client_sheet/data/zelmo_repository.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// The failure text shared by a row that changed since it was loaded and a row that no longer
// exists; the tests below expect it for both.
const QString kRowChanged = QString::fromLatin1(ZelmoRepository::kRowChangedMessage);

// EXPECT_NE records a failure but lets the function go on, so the end iterator must not be
// dereferenced; an empty column is returned instead.
ZelmoColumn columnOf(const std::vector<ZelmoColumn>& columns, const char* key) {
    const auto it = std::find_if(columns.begin(), columns.end(), [&](const ZelmoColumn& c) { return c.key == QLatin1String(key); });
    EXPECT_NE(it, columns.end()) << key;
    return it == columns.end() ? ZelmoColumn{} : *it;
}

// isSystem keeps its default, which sends writes through this column into the row's extra_data
// object and not to a table column of its own.
ZelmoColumn extraColumn(const char* key) {
    ZelmoColumn column;
    column.id = QStringLiteral("extra-") + QLatin1String(key);
    column.key = QLatin1String(key);
    return column;
}

// A year of its own for every test (years are unique), with one month and one day, removed afterwards
// with everything below it.
class ZelmoRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        m_admin = signedIn(QStringLiteral("admin"));
        m_sheet = std::make_unique<ZelmoRepository>(m_admin.get());
        // Draws years from 2200 to 2899. When a year is taken the insert returns no row, m_yearId
        // stays empty and another is drawn, up to 20 times.
        for (int attempt = 0; attempt < 20 && m_yearId.isEmpty(); ++attempt) {
            m_year = 2200 + static_cast<int>(QRandomGenerator::global()->bounded(700u));
            const auto inserted = BackendDatabase::query(
                "insert into public.zelmo_years (year) values ($1::int) on conflict do nothing returning id",
                {QString::number(m_year)});
            if (!inserted.isEmpty()) {
                m_yearId = inserted[0][0];
            }
        }
        // A fatal failure here ends the set-up and skips the test body, but TearDown still runs,
        // which is why it checks for an empty id.
        ASSERT_FALSE(m_yearId.isEmpty());
        m_monthId = BackendDatabase::query("insert into public.zelmo_months (year_id, name, month_number, sort_order) "
                                           "values ($1, 'MARCH', 3, 3) returning id",
                                           {m_yearId})[0][0];
        m_dayId = addDay(QStringLiteral("-03-05"));
    }

    void TearDown() override {
        if (!m_yearId.isEmpty()) {
            // Deleting the year is enough because its months, days and rows go with it.
            BackendDatabase::query("delete from public.zelmo_years where id = $1", {m_yearId});
        }
    }

    // monthAndDay starts with its dash, so year 2345 and "-03-05" make the date 2345-03-05. The
    // day gets no label or sort order here; those are left to the database.
    QString addDay(const QString& monthAndDay) {
        return BackendDatabase::query("insert into public.zelmo_days (month_id, day_date) values ($1, $2::date) returning id",
                                      {m_monthId, QString::number(m_year) + monthAndDay})[0][0];
    }

    // `count` plain rows on `dayId`, inserted as the database owner, numbered from 1.
    void insertRows(const QString& dayId, int count, const QString& lastName = QStringLiteral("Bulk")) {
        // g serves as both the name's number and the sort order, so "Row 7" has order 7 and a day
        // read highest first starts with the last row inserted.
        BackendDatabase::query("insert into public.zelmo_clients (day_id, first_name, last_name, sort_order) "
                               "select $1::uuid, 'Row ' || g, $3, g from generate_series(1, $2::int) g",
                               {dayId, QString::number(count), lastName});
    }

    // Empty when the row is gone, so callers that dereference the result must know the row still
    // exists.
    std::optional<ZelmoRow> reread(const ZelmoRow& row) { return await(m_sheet->row(row.id)); }

    // m_sheet works on this client's raw pointer. Members are destroyed in reverse order, so the
    // client is declared first to outlive the repository.
    std::unique_ptr<supabase::SupabaseClient> m_admin;
    std::unique_ptr<ZelmoRepository> m_sheet;
    int m_year = 0;
    QString m_yearId;
    QString m_monthId;
    QString m_dayId;
};

TEST_F(ZelmoRepositoryBackendTest, CellsOfEveryTypeAreStoredAndLeaveHistoryInOrder) {
    const std::vector<ZelmoColumn> columns = await(m_sheet->columns());
    ASSERT_GE(columns.size(), 26u);
    EXPECT_EQ(columns.front().key, "note_a") << "sheet order";
    // The agent is signed in to obtain a real user id, which the agent_id cell and then agentName
    // depend on.
    const auto agent = signedIn(QStringLiteral("agent"));
    const QString agentId = agent->auth().currentUserId().value_or(QString());

    const ZelmoRow added = await(m_sheet->addRow(m_dayId, false));
    EXPECT_EQ(added.sortOrder, 0) << "the first row of an empty day";
    EXPECT_TRUE(added.updatedByName) << "the server names the writer";
    const struct {
        const char* key;
        Json value;
    } writes[] = {
        {"first_name", "Zed"},       {"age", "41"},          {"tour_date", "2026-03-05"}, {"tour_time", "14:30"},
        {"status", "Confirmed"},     {"primary_number", "(212) 555-0107"}, {"agent_id", agentId.toStdString()},
    };
    for (const auto& write : writes) {
        const ZelmoColumn column = columnOf(columns, write.key);
        // The row is read again before each write, so the copy handed in carries the current
        // stamp. System columns would accept an older copy, but the extra columns below would not.
        await(m_sheet->updateCell(column, *reread(added), write.value));
    }
    // These two share one extra_data object, so the second write has to start from a copy that
    // already holds the first key, or it would be refused.
    await(m_sheet->updateCell(extraColumn("referral"), *reread(added), "Bob"));
    await(m_sheet->updateCell(extraColumn("deposit"), *reread(added), 250));
    await(m_sheet->updateCell(columnOf(columns, "status"), *reread(added), nullptr));

    const ZelmoRow stored = *reread(added);
    for (const auto& write : writes) {
        // Status was cleared after the loop, so its stored value no longer matches the one written
        // and is checked separately.
        if (QLatin1String(write.key) != QLatin1String("status")) {
            EXPECT_EQ(stored.values[write.key], write.value) << write.key;
        }
    }
    EXPECT_TRUE(stored.values["status"].is_null());
    EXPECT_EQ(stored.extraData.size(), 2u);
    EXPECT_EQ(stored.cell(extraColumn("deposit")), 250);
    EXPECT_EQ(stored.cell(extraColumn("referral")), "Bob");
    // The typed number is stored unchanged in its own column, while the E.164 form appears beside
    // it without having been written by this test.
    EXPECT_EQ(stored.primaryE164, "+12125550107");
    EXPECT_TRUE(stored.agentName && !stored.agentName->isEmpty());
    EXPECT_EQ(stored.displayName(), "Zed");

    const std::vector<ZelmoRowChange> history = await(m_sheet->history(added.id));
    // Seven writes in the loop, two extra columns and the clearing of status make ten entries;
    // adding the row leaves none.
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(history[0].changes, (std::vector<ZelmoFieldChange>{{"status", "Confirmed", std::nullopt}})) << "newest first";
    // A change inside extra_data is recorded under its own key, not as a change of the whole
    // object, and the number 250 is shown as text.
    EXPECT_EQ(history[1].changes, (std::vector<ZelmoFieldChange>{{"deposit", std::nullopt, "250"}}));
    EXPECT_EQ(history.back().changes, (std::vector<ZelmoFieldChange>{{"first_name", std::nullopt, "Zed"}}));
    EXPECT_TRUE(history[0].changedByName && history[0].createdAt);

    await(m_sheet->setRowColor(added.id, QStringLiteral("purple")));
    EXPECT_EQ(reread(added)->rowColor, "purple");
    EXPECT_FALSE(failureOf(m_sheet->setRowColor(added.id, QStringLiteral("plaid"))).isEmpty()) << "not a palette key";
}

TEST_F(ZelmoRepositoryBackendTest, WholeObjectWritesOnAStaleRowFailAndKeepTheOtherChange) {
    const auto other = signedIn(QStringLiteral("super_admin"));
    const ZelmoRepository otherSheet(other.get());
    const ZelmoRow added = await(m_sheet->addRow(m_dayId, false));
    await(m_sheet->setCellHighlight(QStringLiteral("red"), QStringLiteral("zip"), *reread(added)));

    // Both copies carry the same stamp. The other editor's write then moves the stored stamp on,
    // which makes the admin's copy stale.
    const ZelmoRow adminCopy = *reread(added);
    const ZelmoRow otherCopy = *reread(added);
    await(otherSheet.updateCell(extraColumn("referral"), otherCopy, "Other's"));

    // Both whole-object writes of the admin's older copy would drop the other editor's key; they are refused.
    EXPECT_EQ(failureOf(m_sheet->updateCell(extraColumn("gift2"), adminCopy, "mug")), kRowChanged);
    EXPECT_EQ(failureOf(m_sheet->setCellHighlight(std::nullopt, QStringLiteral("zip"), adminCopy)), kRowChanged);
    ZelmoRow now = *reread(added);
    // The refused writes left nothing behind: gift2 is absent and zip is still red.
    EXPECT_EQ(now.extraData, (Json{{"referral", "Other's"}}));
    EXPECT_EQ(now.cellHighlights, (std::map<QString, QString>{{"zip", "red"}}));

    // Reloaded, the same changes apply and keep the other editor's key.
    await(m_sheet->updateCell(extraColumn("gift2"), now, "mug"));
    // The write just before moved the stamp, so now is already stale and the row is read again.
    await(m_sheet->setCellHighlight(QStringLiteral("blue"), QStringLiteral("email"), *reread(added)));
    now = *reread(added);
    EXPECT_EQ(now.cell(extraColumn("referral")), "Other's");
    EXPECT_EQ(now.cell(extraColumn("gift2")), "mug");
    EXPECT_EQ(now.cellHighlights, (std::map<QString, QString>{{"email", "blue"}, {"zip", "red"}}));

    // A single system column overwrites nothing else, so an older copy may still write it.
    ZelmoColumn zip = extraColumn("zip");
    zip.isSystem = true;
    await(m_sheet->updateCell(zip, adminCopy, "10001"));
    EXPECT_EQ(reread(added)->values["zip"], "10001");

    // A row deleted meanwhile is reported the same way.
    await(m_sheet->deleteRows({added.id}));
    // A row that does not exist is an empty result for a read, but a failure for the write that
    // follows.
    EXPECT_EQ(reread(added), std::nullopt);
    EXPECT_EQ(failureOf(m_sheet->setRowColor(added.id, QStringLiteral("red"))), kRowChanged);

    // A selection holding it colours the rows still there and names the one that is gone.
    const ZelmoRow kept = await(m_sheet->addRow(m_dayId, false));
    EXPECT_EQ(await(m_sheet->setRowsColor({added.id, kept.id}, QStringLiteral("green"))), QStringList{added.id});
    EXPECT_EQ(reread(kept)->rowColor, "green");
}

TEST_F(ZelmoRepositoryBackendTest, ADayPastTheServerCapIsReadAndCountedWhole) {
    const QString quietDay = addDay(QStringLiteral("-03-06"));
    const QString emptyDay = addDay(QStringLiteral("-03-07"));
    // 1,234 rows go past the server's cap of 1,000 a page, so a single request could not return or
    // count them by length.
    insertRows(m_dayId, 1234);
    insertRows(quietDay, 2, QStringLiteral("Lovelace"));
    const ZelmoRow spacer = await(m_sheet->addRow(quietDay, true));

    const std::vector<ZelmoRow> rows = await(m_sheet->rows(m_dayId));
    ASSERT_EQ(rows.size(), 1234u);
    EXPECT_EQ(rows.front().sortOrder, 1234);
    EXPECT_EQ(rows.back().sortOrder, 1);

    const std::vector<ZelmoDay> days = await(m_sheet->days(m_monthId));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].id, emptyDay) << "latest date first";
    // Latest date first gives the empty day, then the quiet day with two rows and a spacer, then
    // the long day.
    EXPECT_EQ((std::vector<int>{days[0].rowCount, days[1].rowCount, days[2].rowCount}), (std::vector<int>{0, 3, 1234}));
    // The day was inserted without a label, so this one comes from the database. The C locale
    // gives English names whatever the machine's language.
    EXPECT_EQ(days[2].label, QLocale::c().toString(QDate(m_year, 3, 5), QStringLiteral("ddd, MMM d")));

    // The day search: "Lovelace, Row 1" is looked for as "Lovelace  Row 1", which no name holds; the
    // last name alone finds both, and a wildcard character finds only itself.
    EXPECT_EQ(await(m_sheet->rows(quietDay, QStringLiteral("lovelace"))).size(), 2u);
    EXPECT_EQ(await(m_sheet->rows(quietDay, QStringLiteral("%"))).size(), 0u);
    EXPECT_EQ(await(m_sheet->rows(m_dayId, QStringLiteral("Row 123"))).size(), 6u);  // 123 and 1230 to 1234

    // Added rows go to the end of their day, each after the one added before it.
    EXPECT_EQ(spacer.sortOrder, -9);
    const ZelmoRow last = await(m_sheet->addRow(quietDay, false));
    const std::vector<ZelmoRow> quiet = await(m_sheet->rows(quietDay));
    ASSERT_EQ(quiet.size(), 4u);
    EXPECT_EQ(quiet[2].id, spacer.id);
    EXPECT_EQ(quiet[3].id, last.id);
}

TEST_F(ZelmoRepositoryBackendTest, TheCalendarIsGrownByAdminsOnly) {
    // The name is trimmed and put in capitals before it is stored.
    const ZelmoMonth april = await(m_sheet->createMonth(m_yearId, QStringLiteral("  april "), 4));
    EXPECT_EQ(april.name, "APRIL");
    const std::vector<ZelmoMonth> months = await(m_sheet->months(m_yearId));
    // The new month and the March added by the fixture.
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].id, april.id) << "highest sort order first";
    EXPECT_FALSE(failureOf(m_sheet->createMonth(m_yearId, QStringLiteral("April"), 4)).isEmpty()) << "twice";

    const ZelmoDay day = await(m_sheet->createDay(april.id, QDateTime(QDate(m_year, 4, 2), QTime(17, 45))));
    // The time of day is dropped, so a day created at 17:45 is stored and read as midnight.
    EXPECT_EQ(day.date, QDateTime(QDate(m_year, 4, 2), QTime(0, 0)));
    EXPECT_FALSE(day.label.isEmpty());
    // The order is the date written as one number: April 2 of 2345 gives 23450402, so later dates
    // sort higher.
    EXPECT_EQ(day.sortOrder, m_year * 10000 + 402);
    // A found row's day is opened in its own month and year.
    EXPECT_EQ(await(m_sheet->dayPlace(day.id)), (ZelmoRepository::DayPlace{.yearId = m_yearId, .monthId = april.id}));
    EXPECT_EQ(await(m_sheet->dayPlace(QStringLiteral("00000000-0000-0000-0000-000000000000"))), std::nullopt);

    const auto agent = signedIn(QStringLiteral("agent"));
    const ZelmoRepository agentSheet(agent.get());
    // The role rules act differently on writes and reads: creating a month is refused with a
    // failure, while reading the years succeeds with an empty list.
    EXPECT_FALSE(failureOf(agentSheet.createMonth(m_yearId, QStringLiteral("May"), 5)).isEmpty());
    EXPECT_TRUE(await(agentSheet.years()).empty()) << "the sheet is for admins and super admins";
    const auto agents = await(agentSheet.agents());
    EXPECT_GE(agents.size(), 2u) << "every active staff member, not only the agent";

    const auto member = signedIn(QStringLiteral("member"));
    // The temporary repository lives until the end of the full expression, so it is still there
    // while await runs.
    EXPECT_TRUE(await(ZelmoRepository(member.get()).years()).empty());
}

}  // namespace
