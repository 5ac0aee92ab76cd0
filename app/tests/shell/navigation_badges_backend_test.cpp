/*
 * Checks the booking and SMS badge counts end to end, from a row changed in the local backend to
 * the number the provider reports. The tests take the backend's data as they find it: they read
 * the count first and expect changes relative to it, or compute the expected sum in the database.
 * Bookings are changed through the signed-in client, conversations directly in SQL, and waitFor()
 * then keeps the event loop running until the badge reports the expected number.
 */
#include "shared/providers/supabase_client_provider.h"
#include "shell/navigation_badges.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "state/provider_container.h"

#include <optional>

using namespace zelmo;

namespace {

// The badge counts against the local backend: the first count from the initial read, then every
// insert, update and delete reaching the badge over realtime.
class NavigationBadgesBackendTest : public zelmo::testing::BackendTest {
protected:
    // The badge providers get the very client the test writes with, signed in as a super admin, so
    // both work under one account.
    void SetUp() override {
        BackendTest::SetUp();
        client = signedIn(QStringLiteral("super_admin"));
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, client.get())});
    }

    // The container goes first, so the badges stop using the client before anything else is taken
    // down; the removals below still need that client.
    void TearDown() override {
        container.reset();
        for (const auto& [table, id] : created) {
            zelmo::testing::await(client->from(table).remove().eq(QStringLiteral("id"), id).execute());
        }
    }

    // Waits until the badge shows `expected`; returns what it last showed.
    int waitFor(const state::StreamProvider<int>& badge, std::optional<int> expected = std::nullopt) {
        // Declared before the subscription and so destroyed after it: the callback never writes to
        // a variable that is gone. A value without data, such as one still loading, empties it
        // again.
        std::optional<int> seen;
        const auto subscription = container->listen(
            badge, [&](const state::AsyncValue<int>& value) { seen = value.valueOrNull(); }, true);
        // Without an expected number the first count ends the wait. On a timeout the last count
        // seen is returned, so a failing comparison prints the wrong number; -1 means there was
        // none, which is why the tests assert that their starting count is at least 0.
        zelmo::testing::pumpUntil([&] { return seen && (!expected || *seen == *expected); }, 10000);
        return seen.value_or(-1);
    }

    QString insert(const QString& table, Json row) {
        const Json inserted =
            zelmo::testing::await(client->from(table).insert(std::move(row)).select(QStringLiteral("id")).single());
        const QString id = QString::fromStdString(inserted["id"].get<std::string>());
        created.emplace_back(table, id);
        return id;
    }

    // Declared before the container, which holds only a plain pointer to it, so that it is
    // destroyed later even if TearDown() did not reset the container.
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<std::pair<QString, QString>> created;
};

TEST_F(NavigationBadgesBackendTest, PendingBookingsFollowSubmissionsAndStageMoves) {
    const zelmo::testing::ScratchBookingCategory category(uniqueTag());  // holds the bookings made here
    const int before = waitFor(pendingBookingBadgeProvider);
    ASSERT_GE(before, 0);
    const Json booking = zelmo::testing::await(client->from(QStringLiteral("bookings"))
                                                   .insert({{"category_id", category.id().toStdString()},
                                                            {"agent_id", client->auth().currentUserId()->toStdString()},
                                                            {"name", uniqueTag().toStdString()}})
                                                   .select(QStringLiteral("id"))
                                                   .single());
    EXPECT_EQ(waitFor(pendingBookingBadgeProvider, before + 1), before + 1) << "a new booking is pending";
    // Returned to its agent, it is still in the Pending list, and so in the count.
    zelmo::testing::await(client->rpc(QStringLiteral("set_booking_status"),
                                      {{"p_booking_id", booking["id"]}, {"p_status", "returned"}, {"p_note", "Wrong date"}})
                              .execute());
    // The count should stay the same here, so there is no new value to wait for. The condition
    // that is never true just keeps the event loop running for a while, giving a wrong change time
    // to arrive before the check.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(waitFor(pendingBookingBadgeProvider, before + 1), before + 1) << "a returned booking";
    zelmo::testing::await(client->rpc(QStringLiteral("set_booking_status"), {{"p_booking_id", booking["id"]}, {"p_status", "confirmed"}})
                              .execute());
    // Confirming takes the booking out of the count. Starting from 3, the test sees 4 when it is
    // submitted, still 4 when it is returned and 3 again now.
    EXPECT_EQ(waitFor(pendingBookingBadgeProvider, before), before);
}

TEST_F(NavigationBadgesBackendTest, UnreadMessagesSumTheThreadsLive) {
    const int before = waitFor(unreadSmsBadgeProvider);
    ASSERT_GE(before, 0);
    const QString tag = uniqueTag();
    // Conversations are the server's to write: the owner adds and removes one, as the server would.
    using zelmo::testing::BackendDatabase;
    // One thread with 4 unread messages must raise the badge by 4; a badge counting threads would
    // rise by only 1.
    const QString id = BackendDatabase::query("insert into public.sms_threads (our_number, contact_number, unread_count) "
                                              "values ($1, $2, 4) returning id",
                                              {QStringLiteral("+1555") + tag, tag})
                           .value(0)
                           .value(0);
    EXPECT_EQ(waitFor(unreadSmsBadgeProvider, before + 4), before + 4);
    // Checks that a deletion lowers the badge and also removes the row this test added.
    BackendDatabase::query("delete from public.sms_threads where id = $1", {id});
    EXPECT_EQ(waitFor(unreadSmsBadgeProvider, before), before);
}

// Past the backend's row cap a sum over one read of the threads leaves out whichever rows that read
// did not return, the ones updated last most likely; the badge sums every thread.
TEST_F(NavigationBadgesBackendTest, UnreadMessagesCountEveryThreadPastTheRowCap) {
    using zelmo::testing::BackendDatabase;
    // The destructor removes the rows however the test ends, including an early return from a
    // failed ASSERT.
    struct Threads {
        QString ourNumber;
        ~Threads() { BackendDatabase::query("delete from public.sms_threads where our_number = $1", {ourNumber}); }
    } threads{QStringLiteral("+1556") + uniqueTag()};
    // The numbers are padded to seven digits, from +15570000001 to +15570001005, so that sorting
    // them as text is the same as sorting them by n.
    BackendDatabase::query("insert into public.sms_threads (our_number, contact_number) "
                           "select $1, '+1557' || lpad(n::text, 7, '0') from generate_series(1, 1005) n",
                           {threads.ourNumber});
    // Descending order picks the rows for n = 1005 down to 1001. Five threads with 2 unread each
    // make 10, the least the sum below can be.
    BackendDatabase::query("update public.sms_threads set unread_count = 2 where our_number = $1 and contact_number in "
                           "(select contact_number from public.sms_threads where our_number = $1 order by contact_number desc limit 5)",
                           {threads.ourNumber});
    // Summed by the database over the whole table, other threads included, so the expected number
    // does not depend on how the badge reads its rows.
    const int expected = BackendDatabase::query("select coalesce(sum(unread_count), 0) from public.sms_threads").value(0).value(0).toInt();
    ASSERT_GE(expected, 10);
    EXPECT_EQ(waitFor(unreadSmsBadgeProvider, expected), expected);
}

}  // namespace
