#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"

#include "core/data/paged_reader.h"

#include <QSet>

using namespace zelmo;
using zelmo::testing::BackendTest;

namespace {

// 1,234 rows inserted by one statement share one created_at, so only the key keeps the pages apart.
TEST_F(BackendTest, PagedReaderReadsEveryRowPastTheRowCap) {
    auto client = signedIn(QStringLiteral("agent"));
    const QString tag = uniqueTag();
    const zelmo::testing::ScratchBookingCategory category(tag);  // removes the rows afterwards
    Json rows = Json::array();
    for (int i = 0; i < 1234; ++i) {
        rows.push_back({{"category_id", category.id().toStdString()},
                        {"agent_id", client->auth().currentUserId()->toStdString()},
                        {"name", tag.toStdString()}});
    }
    const Json inserted = zelmo::testing::await(
        client->from(QStringLiteral("bookings")).insert(rows).select(QStringLiteral("id")).execute(), 60000);
    ASSERT_EQ(inserted.size(), 1234u);
    QSet<QString> expected;
    for (const Json& row : inserted) {
        expected.insert(QString::fromStdString(row["id"].get<std::string>()));
    }

    const auto query = [&] {
        return client->from(QStringLiteral("bookings"))
            .select(QStringLiteral("id, created_at"))
            .eq(QStringLiteral("category_id"), category.id())
            .order(QStringLiteral("created_at"));
    };
    EXPECT_EQ(zelmo::testing::await(query().execute()).size(), 1000u) << "one reply stops at the cap";

    for (int pageSize : {PagedReader::kPageSize, 100, 617}) {
        SCOPED_TRACE(pageSize);
        const Json all = zelmo::testing::await(PagedReader::readAll(query(), QStringLiteral("id"), pageSize), 60000);
        QSet<QString> ids;
        QString previous;
        for (const Json& row : all) {
            const QString id = QString::fromStdString(row["id"].get<std::string>());
            if (!previous.isEmpty()) {
                EXPECT_LT(id, previous) << "descending by key within one created_at";
            }
            previous = id;
            ids.insert(id);
        }
        EXPECT_EQ(all.size(), 1234u);
        EXPECT_EQ(ids, expected);
        // Asked for together, the pages give the same rows in the same order, whether the expected
        // number of rows is too low, right or too high.
        for (int expected : {0, 1234, 5000}) {
            SCOPED_TRACE(expected);
            EXPECT_EQ(zelmo::testing::await(PagedReader::readAllExpecting(query(), QStringLiteral("id"), expected, pageSize),
                                            60000),
                      all);
        }
    }

    // Page by page along the key, with a page size that leaves a short last page and one that divides
    // the rows exactly (the last page then comes back empty).
    for (int pageSize : {100, 617}) {
        SCOPED_TRACE(pageSize);
        const auto unordered = client->from(QStringLiteral("bookings"))
                                   .select(QStringLiteral("id"))
                                   .eq(QStringLiteral("category_id"), category.id());
        const Json all = zelmo::testing::await(PagedReader::readAllByKey(unordered, QStringLiteral("id"), pageSize), 60000);
        QSet<QString> ids;
        for (const Json& row : all) {
            ids.insert(QString::fromStdString(row["id"].get<std::string>()));
        }
        EXPECT_EQ(all.size(), 1234u);
        EXPECT_EQ(ids, expected);
        // The key range cut into slices read side by side: the same rows in the same order, whether the
        // slices are fewer, more or as many as the pages.
        for (int chains : {1, 3, 16}) {
            SCOPED_TRACE(chains);
            EXPECT_EQ(zelmo::testing::await(PagedReader::readAllByUuidKey(unordered, QStringLiteral("id"), chains, pageSize), 60000),
                      all);
        }
    }
}

}  // namespace
