/*
 * Runs the app's data layer against a local backend: the live revision counter, the permission
 * overrides and the translation of database errors into failures. Each test signs in a client for
 * a role and drives the coroutine calls to their end with a blocking await. The backend is shared,
 * so the tests write under unique tags, numbers or a path of their own. The revision test also
 * needs the event loop pumped, since its changes arrive through a subscription and not as the
 * reply to a call.
 */
#include "testing/await.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/event_loop.h"

#include "core/errors/app_failure.h"
#include "features/permissions/data/permissions_repository.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QRandomGenerator>

using namespace zelmo;
using zelmo::testing::BackendTest;
using zelmo::testing::pumpUntil;

namespace {

// Awaits the task and turns whatever it throws into an AppFailure, so that a test can inspect the
// error after the await. The pointer is used after the coroutine has been suspended, so its target
// must outlive the task. It stays empty when the task succeeds.
QCoro::Task<> recordFailure(QCoro::Task<Json> task, std::optional<AppFailure>* failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        failure->emplace(AppFailure::from(std::current_exception()));
    }
}

// The signed-in user becomes the booking's agent. The user id is dereferenced without a check, so
// the client must be signed in. Asking for the id with single() makes the reply one object instead
// of a list.
Json insertBooking(supabase::SupabaseClient& client, const zelmo::testing::ScratchBookingCategory& category, const QString& tag) {
    return zelmo::testing::await(client.from(QStringLiteral("bookings"))
                                     .insert({{"category_id", category.id().toStdString()},
                                              {"agent_id", client.auth().currentUserId()->toStdString()},
                                              {"name", tag.toStdString()}})
                                     .select(QStringLiteral("id"))
                                     .single());
}

TEST_F(BackendTest, TheRevisionCounterCountsChangesInEveryTable) {
    auto client = signedIn(QStringLiteral("super_admin"));
    const QString tag = uniqueTag();
    const zelmo::testing::ScratchBookingCategory category(tag);
    // The container holds a bare pointer to the client. The client is declared first and so is
    // destroyed last.
    state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, client.get())});
    std::optional<int> revision;
    // The final true delivers the current value during the call, which is why revision can be
    // compared with 0 straight afterwards.
    auto subscription = container.listen(databaseRevisionProvider, [&](const state::AsyncValue<int>& value) {
        revision = value.valueOrNull();
    }, true);
    ASSERT_EQ(revision, 0);  // before any change

    // The channel joins in the background: change a row until the first bump shows it is live.
    for (int attempt = 0; attempt < 20 && revision == 0; ++attempt) {
        // Each round adds one booking and waits up to half a second, so 20 rounds give the channel
        // about ten seconds to join. Should the value turn null, the loop ends and the assertion
        // below reads it as 0 and fails.
        insertBooking(*client, category, tag);
        pumpUntil([&] { return revision > 0; }, 500);
    }
    ASSERT_GT(revision.value_or(0), 0) << "the revision channel never delivered a change";
    // Quiet once no bump came for longer than the fold window: a late change of the warm-up (or of a
    // test running beside this one) would otherwise fold the next change into its own bump.
    const auto settled = [&] {
        // The condition is never true, so each wait lasts its full 400 ms. If the counter goes
        // from 3 to 4 during one wait, another follows, and 4 is returned once it has held for a
        // whole wait.
        int last = 0;
        do {
            last = *revision;
            pumpUntil([] { return false; }, 400);
        } while (*revision != last);
        return last;
    };

    // Taken after the quiet period, so a higher value afterwards comes from a new change and not
    // from the warm-up.
    const int beforeBooking = settled();
    insertBooking(*client, category, tag);
    EXPECT_TRUE(pumpUntil([&] { return *revision > beforeBooking; })) << "a booking did not count";

    // Settles once more, or a late bump from the booking could pass for the conversation's.
    const int beforeThread = settled();
    // Conversations are the server's to write: the owner adds one, as the server would.
    zelmo::testing::BackendDatabase::query("insert into public.sms_threads (our_number, contact_number) values ($1, $2)",
                                           {QStringLiteral("+1555") + tag, tag});
    EXPECT_TRUE(pumpUntil([&] { return *revision > beforeThread; })) << "a conversation did not count";
}

TEST_F(BackendTest, PermissionOverridesLoadAndTheFirstWriteKeepsTheOtherRoles) {
    auto client = signedIn(QStringLiteral("super_admin"));
    PermissionsRepository permissions(*client);
    // A built-in path (super admins and admins) that no other test writes.
    const QString path = QStringLiteral("/zelmo-clients");
    // Deletes the overrides stored for this path. It runs first to clear what an interrupted run
    // left behind, and last to leave the path as it was.
    auto clear = [&] {
        zelmo::testing::await(client->from(QStringLiteral("feature_permissions")).remove().eq(QStringLiteral("route_path"), path).execute());
    };
    clear();
    // Confirms the starting point: with no override stored, the next write is the first for this
    // path.
    ASSERT_FALSE(zelmo::testing::await(permissions.load()).contains(path));

    zelmo::testing::await(permissions.setEnabled(true, AppRole::agent, path));
    const Json rows = zelmo::testing::await(client->from(QStringLiteral("feature_permissions"))
                                         .select(QStringLiteral("role, enabled"))
                                         .eq(QStringLiteral("route_path"), path)
                                         .execute());
    // One call for one role leaves four rows, because the first write also stores what the other
    // roles had. Without those rows the override would name the agent alone, and both kinds of
    // admin would lose the page.
    EXPECT_EQ(rows.size(), 4u);
    RouteOverrides overrides = zelmo::testing::await(permissions.load());
    EXPECT_EQ(overrides[path], RoleSet({AppRole::superAdmin, AppRole::admin, AppRole::agent}));
    EXPECT_FALSE(canAccess(path, AppRole::member, overrides));

    zelmo::testing::await(permissions.setEnabled(false, AppRole::admin, path));  // rows exist now: one row changes
    overrides = zelmo::testing::await(permissions.load());
    // The admin is gone while the agent from the earlier write remains, so a later write leaves
    // the other roles alone.
    EXPECT_EQ(overrides[path], RoleSet({AppRole::superAdmin, AppRole::agent}));

    clear();
}

TEST_F(BackendTest, PermissionWritesOfNonSuperAdminsAreRefused) {
    auto client = signedIn(QStringLiteral("agent"));
    PermissionsRepository permissions(*client);
    // A path that is new in each run, so finding it afterwards could only mean that this write got
    // through.
    const QString path = QStringLiteral("/refused-") + uniqueTag();
    // Stays empty if the write goes through, and then the comparison below fails.
    QString message;
    try {
        zelmo::testing::await(permissions.setEnabled(true, AppRole::agent, path));
    } catch (const AppFailure& failure) {
        message = failure.message();
    }
    EXPECT_EQ(message, "You do not have permission to do that.");
    // The refusal is also checked in the stored data, not just in the message.
    EXPECT_FALSE(zelmo::testing::await(permissions.load()).contains(path));
}

TEST_F(BackendTest, AUniqueViolationNamesItsConstraint) {
    // The upper bound is exclusive, so this gives +1646 and seven digits from 4100000 to 4199998.
    // The random part keeps runs from meeting each other's numbers.
    auto client = signedIn(QStringLiteral("super_admin"));
    // A valid number, as every stored number is.
    const QString number = QStringLiteral("+1646%1").arg(QRandomGenerator::global()->bounded(4100000, 4199999));
    // A lambda, because the same insert is needed twice and each call has to build a new request.
    auto insert = [&] {
        return client->from(QStringLiteral("phone_numbers")).insert({{"phone_number", number.toStdString()}}).execute();
    };
    // The first insert must succeed, or the second would have nothing to collide with.
    zelmo::testing::await(insert());

    std::optional<AppFailure> failure;
    zelmo::testing::await(recordFailure(insert(), &failure));
    ASSERT_TRUE(failure);
    // 23505 is PostgreSQL's code for a unique violation. The code is shared by all unique
    // constraints, so the specific sentence below has to come from the constraint's name.
    EXPECT_EQ(failure->code(), "23505");
    EXPECT_EQ(failure->message(), "That phone number is already in this account.");

    // Removes the row that the first insert stored; the second stored none.
    zelmo::testing::await(client->from(QStringLiteral("phone_numbers")).remove().eq(QStringLiteral("phone_number"), number).execute());
}

}  // namespace
