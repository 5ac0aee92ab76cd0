/*
 * Runs BookingRepository against a local Supabase backend, so that the server's rules, limits and
 * live changes are tested together with the client code. Each test signs in the roles it needs and
 * works in a scratch category of its own, with names carrying a unique tag. Bookings are inserted
 * directly through the client when they are just material, and the calls under test go through the
 * repository. Expected failures are compared by their message, where an empty message means
 * success. The last test connects the same client to the providers and waits for realtime events.
 */
#include "../support/failure_of.h"

#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "features/booking/application/booking_providers.h"
#include "features/booking/data/booking_repository.h"
#include "shared/providers/supabase_client_provider.h"
#include "shell/navigation_badges.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <algorithm>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;
using zelmo::testing::ScratchBookingCategory;

namespace {

// The repository against the local backend, each test on bookings of a scratch category of its own.
class BookingRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // The repository holds a plain pointer to the client. Members are destroyed in reverse order,
    // so the client must stay declared before it. Moving a User is fine, because the client object
    // itself stays where it is on the heap.
    struct User {
        std::unique_ptr<supabase::SupabaseClient> client;
        std::unique_ptr<BookingRepository> repository;
        QString id;
    };

    void SetUp() override {
        // The base class is set up first, and the tag must exist before the category that is
        // created from it.
        BackendTest::SetUp();
        tag = uniqueTag();
        category = std::make_unique<ScratchBookingCategory>(tag);
    }

    User user(const QString& role) const {
        User user{signedIn(role), nullptr, {}};
        user.repository = std::make_unique<BookingRepository>(user.client.get());
        // The id is empty if the client reports no signed-in user.
        user.id = user.client->auth().currentUserId().value_or(QString());
        return user;
    }

    // Inserts bookings of these names as `user` in the scratch category; returns their ids in order.
    std::vector<QString> insertBookings(const User& user, const QStringList& names) const {
        // All rows go out as one array in a single insert, which keeps the test with 1,005
        // bookings to one request.
        Json rows = Json::array();
        for (const QString& name : names) {
            rows.push_back({{"name", name.toStdString()},
                            {"category_id", category->id().toStdString()},
                            {"agent_id", user.id.toStdString()},
                            {"number", "(415) 555-0100"}});
        }
        // Asking for the id column makes the insert return the new rows, from which the ids are
        // read.
        const Json inserted =
            await(user.client->from(QStringLiteral("bookings")).insert(std::move(rows)).select(QStringLiteral("id")).execute());
        std::vector<QString> ids;
        for (const Json& row : inserted) {
            ids.push_back(QString::fromStdString(row["id"].get<std::string>()));
        }
        return ids;
    }

    QString tag;
    std::unique_ptr<ScratchBookingCategory> category;
};

// Sorted, so that comparisons do not depend on the order in which the backend lists bookings.
QStringList namesOf(const std::vector<Booking>& bookings) {
    QStringList names;
    for (const Booking& booking : bookings) {
        names.append(booking.name);
    }
    names.sort();
    return names;
}

TEST_F(BookingRepositoryBackendTest, HostileSearchTextsMatchOnlyThemselves) {
    const User admin = user(QStringLiteral("admin"));
    // The lookalike below is chosen so that an unescaped search would find it: in SQL pattern
    // matching "%" stands for any run and "_" for one character, so " 50%_off" would match "
    // 50xxoff" too. The third name holds brackets, quotes, a backslash and an equals sign, some of
    // which have a meaning in filter syntax.
    const QString literal = tag + QStringLiteral(" 50%_off");
    const QString lookalike = tag + QStringLiteral(" 50xxoff");
    const QString syntax = tag + QStringLiteral(R"( (a) "b" c\d* or=)");
    insertBookings(admin, {literal, lookalike, syntax});
    const struct {
        QString search;
        QStringList found;
    } cases[] = {
        {tag + QStringLiteral(" 50%_off"), {literal}},
        {tag + QStringLiteral(" 50"), {literal, lookalike}},
        {tag + QStringLiteral(R"( (a) "b" c\d* or=)"), {syntax}},
        {tag + QStringLiteral(" (a),"), {syntax}},  // the comma reads as a blank
        {tag + QStringLiteral(" 50%"), {literal}},
        {tag + QStringLiteral(" 50_"), {}},  // as a wildcard "_" would match both
    };
    for (const auto& c : cases) {
        // The category filter keeps other data out of the result; the tag in each search text does
        // so a second time.
        const auto found = await(admin.repository->bookings({.search = c.search, .categoryId = category->id()}));
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(namesOf(found), expected) << c.search.toStdString();
    }
}

TEST_F(BookingRepositoryBackendTest, CountsAndUsageGoPastTheRowCap) {
    const User admin = user(QStringLiteral("admin"));
    QStringList names;
    // Five more than 1,000, the usual row limit of one Supabase response, so a count made from a
    // single capped page would come out short.
    for (int i = 0; i < 1005; ++i) {
        names.append(tag + QStringLiteral(" #%1").arg(i));
    }
    const std::vector<QString> ids = insertBookings(admin, names);
    // Fatal, because the ids are indexed below.
    ASSERT_EQ(ids.size(), 1005u);
    await(admin.repository->setStatusBulk({ids[0], ids[1]}, QStringLiteral("Fix the number"), BookingStatus::returned));
    await(admin.repository->setStatus(ids[2], std::nullopt, BookingStatus::confirmed));

    const auto counts = await(admin.repository->statusCounts(category->id()));
    // Returned bookings are counted under pending and under returned, so the figures add up to
    // 1,007 for 1,005 bookings.
    EXPECT_EQ(counts.at(BookingStatus::pending), 1004) << "1,002 pending and the 2 returned ones";
    EXPECT_EQ(counts.at(BookingStatus::returned), 2);
    EXPECT_EQ(counts.at(BookingStatus::confirmed), 1);
    // at() throws for a missing key, so a stage without bookings must still have an entry of zero.
    EXPECT_EQ(counts.at(BookingStatus::rejected), 0);
    EXPECT_EQ(await(admin.repository->categoryUsage()).at(category->id()), 1005);
    EXPECT_EQ(await(admin.repository->bookings({.status = BookingStatus::pending, .categoryId = category->id()})).size(),
              1004u)
        << "the list, too, holds every pending and returned booking";

    const auto returned = await(admin.repository->booking(ids[0]));
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->bookingStatus, BookingStatus::returned);
    EXPECT_EQ(returned->returnNote, "Fix the number");
    EXPECT_TRUE(returned->reference.startsWith("BK-"));
    const auto history = await(admin.repository->history(ids[0]));
    // The two entries are the creation and the return. The creation, last in the list, has no
    // earlier status.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.front().toStatus, BookingStatus::returned) << "newest first";
    EXPECT_EQ(history.front().fromStatus, BookingStatus::pending);
    EXPECT_FALSE(history.back().fromStatus);
}

TEST_F(BookingRepositoryBackendTest, CategoryInUseCannotBeDeleted) {
    const User superAdmin = user(QStringLiteral("super_admin"));
    // One booking is enough to hold the category, and the delete must be refused with the readable
    // message below.
    insertBookings(superAdmin, {tag + QStringLiteral(" keeps it")});
    EXPECT_EQ(failureOf(superAdmin.repository->deleteCategory(category->id())),
              "That record is still referenced elsewhere and cannot be removed.");

    const QString name = QStringLiteral("Unused ") + tag;
    // No id is passed, so this creates a category. The blanks around the name are there to be
    // trimmed.
    await(superAdmin.repository->saveCategory(std::nullopt, QStringLiteral("  ") + name + QStringLiteral("  "),
                                              QColor::fromRgba(0xFFB45309), false, 7));
    const auto categories = await(superAdmin.repository->categories());
    // Looked up by its trimmed name, since the test does not take an id from the save. The tag in
    // the name keeps it from matching another run's category.
    const auto saved = std::find_if(categories.begin(), categories.end(),
                                    [&](const BookingCategory& c) { return c.name == name; });
    ASSERT_NE(saved, categories.end()) << "stored trimmed";
    EXPECT_EQ(*saved, (BookingCategory{saved->id, name, QColor::fromRgba(0xFFB45309), false, 7}));
    // Nothing uses this category, so the delete succeeds, which also removes what the test added.
    EXPECT_EQ(failureOf(superAdmin.repository->deleteCategory(saved->id)), "");
}

// The steps build on each other: a pending booking can be edited by its agent, a move to calling
// locks it, an edit request opens it again, and resubmitting returns it to pending and clears the
// request.
TEST_F(BookingRepositoryBackendTest, AgentsReachOnlyTheirOwnAndLockedOnesRefuseEdits) {
    const User admin = user(QStringLiteral("admin"));
    const User agent = user(QStringLiteral("agent"));
    const QString othersId = insertBookings(admin, {tag + QStringLiteral(" admin's")}).front();
    // The admin's id is passed on purpose, to show that an agent cannot file a booking under
    // somebody else.
    const Booking own = await(agent.repository->createBooking(
        {{"name", (tag + QStringLiteral(" agent's")).toStdString()}, {"category_id", category->id().toStdString()},
         {"agent_id", admin.id.toStdString()}, {"number", "415 555 0101"}}));
    EXPECT_EQ(own.agentId, agent.id) << "the agent given is replaced by the signed-in one";
    EXPECT_EQ(own.bookingStatus, BookingStatus::pending);
    EXPECT_EQ(own.numberE164, "+14155550101");

    // Reading a hidden booking gives an empty result and no error, whereas the update below must
    // report a failure.
    EXPECT_FALSE(await(agent.repository->booking(othersId))) << "another agent's booking is out of reach";
    EXPECT_FALSE(failureOf(agent.repository->updateBooking(othersId, {{"name", "taken"}})).isEmpty())
        << "an update the rules hide fails instead of passing as saved";
    EXPECT_EQ(failureOf(agent.repository->updateBooking(own.id, {{"remarks", "call after 5"}})), "");

    await(admin.repository->setStatus(own.id, std::nullopt, BookingStatus::calling));
    EXPECT_EQ(failureOf(agent.repository->updateBooking(own.id, {{"remarks", "again"}})),
              "This booking is locked. Request an edit first.");
    await(agent.repository->requestEdit(own.id, QStringLiteral("Wrong day")));
    EXPECT_EQ(failureOf(agent.repository->updateBooking(own.id, {{"remarks", "again"}})), "");
    await(agent.repository->resubmit(own.id));
    // Read again, because own is a copy from the time of creation and does not follow later
    // changes.
    const auto resubmitted = await(agent.repository->booking(own.id));
    ASSERT_TRUE(resubmitted);
    EXPECT_EQ(resubmitted->bookingStatus, BookingStatus::pending);
    EXPECT_FALSE(resubmitted->editRequested);
}

// The change counters and the pending badge follow live changes through realtime.
TEST_F(BookingRepositoryBackendTest, CountersAndPendingBadgeFollowChanges) {
    const User admin = user(QStringLiteral("admin"));
    // The providers use the admin's client through this override. The container is declared after
    // admin and so is destroyed first, while the client still exists.
    state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, admin.client.get())});
    const QString id = insertBookings(admin, {tag + QStringLiteral(" watched")}).front();

    // Empty until a first value arrives. The callbacks below write to these by reference, so they
    // are declared before the subscriptions and outlive them.
    std::optional<int> all;
    std::optional<int> one;
    std::optional<int> badge;
    const auto allSubscription = container.listen(
        bookingsChangeProvider, [&](const state::AsyncValue<int>& v) { all = v.valueOrNull(); }, true);
    // Held in an optional so that it can be ended by itself at the close of the test, ahead of the
    // others.
    auto oneSubscription = std::make_optional(container.listen(
        bookingChangeProvider(id), [&](const state::AsyncValue<int>& v) { one = v.valueOrNull(); }, true));
    const auto badgeSubscription = container.listen(
        pendingBookingBadgeProvider, [&](const state::AsyncValue<int>& v) { badge = v.valueOrNull(); }, true);
    // Changes start only after this wait, so that none is made before the counters are listening.
    ASSERT_TRUE(pumpUntil([&] { return all == 0 && one == 0 && badge; }, 10000)) << "each starts once subscribed";
    // The badge is not limited to the scratch category, so it is compared with its starting value
    // and not with a fixed number.
    const int pendingBefore = *badge;

    await(admin.repository->setStatus(id, std::nullopt, BookingStatus::hangup));
    // The counters are checked with at least, since one write may be announced more than once. The
    // badge must be exact: hangup takes one booking out of pending.
    EXPECT_TRUE(pumpUntil([&] { return all >= 1 && one >= 1 && badge == pendingBefore - 1; }, 10000))
        << "all=" << all.value_or(-1) << " one=" << one.value_or(-1) << " badge=" << badge.value_or(-1);
    const int oneBefore = *one;
    // A new booking starts as pending, which brings the badge back to its first value while the
    // general counter moves on.
    insertBookings(admin, {tag + QStringLiteral(" other")});
    EXPECT_TRUE(pumpUntil([&] { return all >= 2 && badge == pendingBefore; }, 10000));
    // The condition is never true, so this uses its whole waiting time and gives a stray event the
    // chance to arrive before the next check.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(one, oneBefore) << "another booking's change does not reach the one-booking counter";
    oneSubscription.reset();
}

}  // namespace
