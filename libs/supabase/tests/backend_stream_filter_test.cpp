/*
 * Checks that a live stream of table rows keeps to its filter while rows are inserted, changed and
 * deleted. The fixture gives each test its own tag, category and range of dates. The stream
 * callback appends each list it receives to a shared vector, names() reduces the latest one to
 * this test's rows, and becomes() runs the event loop until that set is the expected one. Tests
 * therefore alternate one change with one wait.
 */
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QDate>
#include <QRandomGenerator>

#include <memory>
#include <set>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using zelmo::testing::pumpUntil;

// Streams of bookings with a condition beyond equality, each on this test's own rows: the initial
// read and the live list follow the condition, rows updated out of it leave, deletes are heard (made
// by the server: clients never delete bookings).
class BackendStreamFilterTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        // The base set-up runs first, since signing in and drawing a tag come from that class.
        BackendTest::SetUp();
        agent = signedIn("agent");
        tag = uniqueTag();
        category = std::make_unique<zelmo::testing::ScratchBookingCategory>(tag);
        // Days of their own, far ahead, so no other row falls into the date windows below.
        base = QDate(2400, 1, 1).addDays(QRandomGenerator::global()->bounded(100000));
    }
    // The category is released when the test ends, before the fixture's other members are
    // destroyed.
    void TearDown() override { category.reset(); }
    QString at(int days) const { return base.addDays(days).toString(Qt::ISODate); }
    // Stores the name with the tag in front, so names() can recognise the row, and returns the id
    // for a later update or delete.
    QString insert(const QString& name, int days) {
        const Json row = await(agent->from("bookings")
                                   .insert({{"category_id", category->id().toStdString()},
                                            {"agent_id", agent->auth().currentUserId()->toStdString()},
                                            {"name", (tag + name).toStdString()},
                                            {"schedule_date", at(days).toStdString()}})
                                   .select("id")
                                   .single());
        return QString::fromStdString(row["id"].get<std::string>());
    }
    void update(const QString& id, const Json& values) {
        await(agent->from("bookings").update(values).eq("id", id).execute());
    }
    // Starts a stream and waits for its first list and for its subscription to go live.
    std::unique_ptr<TableStream> stream(StreamFilter filter) {
        StreamOptions options;
        options.table = "bookings";
        options.filter = std::move(filter);
        // Both callbacks write to members of the fixture, so the stream must not outlive it. The
        // tests hold it in a local variable, which goes before the fixture does.
        auto started = agent->stream(options, [this](const Json& rows) { lists.push_back(rows); },
                                     [this](std::exception_ptr) { failed = true; });
        EXPECT_TRUE(pumpUntil([&] { return !lists.empty(); })) << "no initial list";
        // The condition is never true, so this runs the event loop for the full 1500 ms. The
        // result is ignored because running out of time is the intended end.
        pumpUntil([] { return false; }, 1500);
        return started;
    }
    // Names (without the tag) of this test's rows in the latest list.
    std::set<QString> names() const {
        std::set<QString> found;
        // Before the first list arrives an empty array takes its place, because back() may not be
        // called on an empty vector.
        for (const Json& row : lists.empty() ? Json::array() : lists.back()) {
            // A row without a name counts as empty text, which lacks the tag and is skipped.
            const QString name = QString::fromStdString(row.value("name", std::string()));
            if (name.startsWith(tag)) {
                found.insert(name.mid(tag.size()));
            }
        }
        return found;
    }
    // Waits up to 15 seconds for an exact match and lets lists in between pass, since one change
    // may take several of them to settle. Sets are compared, so the order of the rows does not
    // matter.
    bool becomes(const std::set<QString>& expected) {
        return pumpUntil([&] { return names() == expected; }, 15000);
    }

    std::unique_ptr<SupabaseClient> agent;
    QString tag;
    std::unique_ptr<zelmo::testing::ScratchBookingCategory> category;
    QDate base;
    // Lists in order of arrival, from each stream the test has started. Only the last one is read.
    std::vector<Json> lists;
    bool failed = false;
};

TEST_F(BackendStreamFilterTest, RangeFilterFollowsRowsInAndOut) {
    insert("a", 1);
    const QString b = insert("b", 2);
    const QString c = insert("c", 5);
    // The bound itself is included: b on day 2 is listed, a on day 1 is not.
    auto live = stream(StreamFilter::gte("schedule_date", at(2)));
    ASSERT_TRUE(becomes({"b", "c"})) << lists.back().dump();

    insert("d", 3);
    ASSERT_TRUE(becomes({"b", "c", "d"})) << "insert inside the range not added";
    update(c, {{"schedule_date", at(0).toStdString()}});
    ASSERT_TRUE(becomes({"b", "d"})) << "row updated out of the range still listed";
    update(c, {{"schedule_date", at(9).toStdString()}});
    ASSERT_TRUE(becomes({"b", "c", "d"})) << "row updated into the range not added";
    zelmo::testing::BackendDatabase::query("delete from public.bookings where id = $1::uuid", {b});
    ASSERT_TRUE(becomes({"c", "d"})) << "delete not applied";
    insert("e", 1);  // outside: never listed
    // Waiting with becomes() would prove nothing, as the expected set is already there. The event
    // loop gets 500 ms in which a wrongly accepted row could still turn up.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(names(), (std::set<QString>{"c", "d"}));

    // By now b is deleted and c is on day 9, so up to day 3 there remain a and e on day 1 and d on
    // day 3. This range has no lower end, so bookings of others may be in it too, and names()
    // drops them by their tag.
    auto upper = stream(StreamFilter::lte("schedule_date", at(3)));
    EXPECT_TRUE(becomes({"a", "d", "e"}));
    EXPECT_FALSE(failed);
}

TEST_F(BackendStreamFilterTest, ListFilterTakesValuesWithSyntaxCharacters) {
    const QString x = insert("x y", 1);
    insert("x, (y)", 1);
    insert("other", 1);
    // The third value has no row yet, so the first list holds two names. The row inserted next
    // must then be matched by the live side of the stream, quotes included.
    auto live = stream(StreamFilter::in("name", {tag + "x y", tag + "x, (y)", tag + "say \"hi\""}));
    ASSERT_TRUE(becomes({"x y", "x, (y)"})) << lists.back().dump();

    insert("say \"hi\"", 2);
    ASSERT_TRUE(becomes({"x y", "x, (y)", "say \"hi\""}));
    // The rename changes the filtered column itself, so the row has to leave although it still
    // exists.
    update(x, {{"name", (tag + "renamed").toStdString()}});
    ASSERT_TRUE(becomes({"x, (y)", "say \"hi\""})) << "row renamed out of the list still listed";
    EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace zelmo::supabase
