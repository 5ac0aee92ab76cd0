/*
 * Pins the contract between PhoneNumberRepository and the backend: the paths, queries and bodies
 * it sends, and how rows, replies and errors become records or user messages. The record tests
 * parse JSON directly. The fixture tests set a status and a reply, await a repository call, and
 * then inspect the last request that the fake transport recorded. Malformed replies must end in
 * one general message, while known refusals get a specific one.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "failure_of.h"

#include "features/phone_numbers/data/phone_number_repository.h"
#include "testing/await.h"

#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

// The text a user sees when a reply cannot be read as expected.
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// What the repository asks of the backend and how it reads the answers, over a fake transport.
class PhoneNumberRepositoryTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration: the client needs the transport and
    // the repository needs the client, so that order has to stay. The lambda reads status and
    // reply at each request. Token refresh and the session store are switched off, which leaves
    // the last recorded request as the one a test caused.
    PhoneNumberRepositoryTest()
        : transport(std::make_shared<FakeTransport>(
              [this](const supabase::HttpRequest&) { return jsonReply(status, reply); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(backend) {}

    // Call this after at least one request: back() on an empty list is undefined.
    const supabase::HttpRequest& last() const { return transport->requests.back(); }
    Json lastBody() const { return Json::parse(last().body.toStdString()); }

    // Both stay in force until a test changes them, so a refusal set for one call also applies to
    // the next.
    int status = 200;
    Json reply = Json::array();
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    PhoneNumberRepository repository;
};

TEST(OwnedNumberRecord, ReadsRowsWithDefaultsAndRefusesWrongTypes) {
    // With nothing but an id and a number given, the optional values stay unset and the rest take
    // defaults: local, user, active, with voice and SMS but not MMS.
    const OwnedNumber bare = OwnedNumber::fromMap(Json::parse(R"({"id": "n1", "phone_number": "+12125550100"})"));
    EXPECT_EQ(bare.callerIdName, std::nullopt);
    EXPECT_EQ(bare.assignedUserId, std::nullopt);
    EXPECT_EQ(bare.monthlyCost, std::nullopt);
    EXPECT_EQ(bare.numberType, "local");
    EXPECT_EQ(bare.routingType, "user");
    EXPECT_EQ(bare.status, "active");
    EXPECT_TRUE(bare.supportsVoice && bare.supportsSms && !bare.supportsMms);

    // The values differ from the defaults, so a field that was not read would show. A null
    // connection_id is accepted, and so is a numeric purchased_at. The holder's name comes from
    // the embedded profile.
    const OwnedNumber full = OwnedNumber::fromMap(Json::parse(R"({
        "id": "n2", "phone_number": "+18005550100", "telnyx_number_id": "t-2", "country_code": "US",
        "number_type": "toll_free", "supports_voice": false, "supports_sms": false, "supports_mms": true,
        "connection_id": null, "messaging_profile_id": "mp", "caller_id_name": "Zelmo", "assigned_user_id": "u1",
        "routing_type": "ring_group", "monthly_cost": 1.5, "status": "pending", "purchased_at": 20260101,
        "assigned": {"full_name": "Ada"}})"));
    EXPECT_EQ(full.numberType, "toll_free");
    EXPECT_EQ(full.assignedUserName, QStringLiteral("Ada"));
    EXPECT_EQ(full.monthlyCost, 1.5);
    EXPECT_EQ(full.callerIdName, QStringLiteral("Zelmo"));
    EXPECT_TRUE(!full.supportsVoice && !full.supportsSms && full.supportsMms);

    // The holder's id stands by itself: when the embedded profile is null, the id is kept and the
    // name alone is missing.
    const OwnedNumber noProfile = OwnedNumber::fromMap(
        Json::parse(R"({"id": "n3", "phone_number": "+1", "assigned_user_id": "u9", "assigned": null})"));
    EXPECT_EQ(noProfile.assignedUserId, QStringLiteral("u9"));
    EXPECT_EQ(noProfile.assignedUserName, std::nullopt);

    // In turn: a numeric phone number, text for a flag, a number and a boolean where text is
    // expected, and a row without an id. None of them may be converted or replaced by a default.
    for (const char* wrong : {R"({"id": "n", "phone_number": 12125550100})", R"({"id": "n", "phone_number": "+1", "supports_sms": "yes"})",
                              R"({"id": "n", "phone_number": "+1", "connection_id": 7})",
                              R"({"id": "n", "phone_number": "+1", "telnyx_number_id": true})", R"({"phone_number": "+1"})"}) {
        EXPECT_ANY_THROW(OwnedNumber::fromMap(Json::parse(wrong))) << wrong;
    }
}

TEST(AvailableNumberRecord, KeepsTheCostAsTextAndDefaultsTheRest) {
    const AvailableNumber bare = AvailableNumber::fromMap(Json::parse(R"({"phone_number": "+13125550100"})"));
    EXPECT_EQ(bare.currency, "USD");
    EXPECT_EQ(bare.monthlyCost, std::nullopt);
    EXPECT_TRUE(bare.supportsVoice && bare.supportsSms && !bare.supportsMms);
    const AvailableNumber priced = AvailableNumber::fromMap(
        Json::parse(R"({"phone_number": "+1", "monthly_cost": "1.00", "region": "IL", "number_type": "local", "upfront_cost": null})"));
    // As text the price keeps its trailing zero: 1.00 stays 1.00. A JSON number is refused below
    // instead of being converted.
    EXPECT_EQ(priced.monthlyCost, QStringLiteral("1.00"));
    EXPECT_EQ(priced.region, QStringLiteral("IL"));
    EXPECT_ANY_THROW(AvailableNumber::fromMap(Json::parse(R"({"phone_number": "+1", "monthly_cost": 1.0})")));
    EXPECT_ANY_THROW(AvailableNumber::fromMap(Json::parse(R"({"phone_number": "+1", "upfront_cost": 2})")));
}

TEST_F(PhoneNumberRepositoryTest, ListsEveryNumberNotReleasedInTheBackendsOrder) {
    // b comes before a, so the result shows that the repository does not sort the rows again.
    reply = Json::parse(R"([{"id": "b", "phone_number": "+2"}, {"id": "a", "phone_number": "+1", "status": "pending"}])");
    const std::vector<OwnedNumber> numbers = await(repository.owned());
    ASSERT_EQ(numbers.size(), 2U);
    EXPECT_EQ(numbers[0].id, "b");
    EXPECT_EQ(numbers[1].status, "pending");
    EXPECT_EQ(last().url.path(), "/rest/v1/phone_numbers");
    // The column list is written with spaces, which are not in the query, so they are removed
    // before comparing. The status filter is the backend's work, and the fake transport does not
    // apply it.
    EXPECT_EQ(decodedQuery(last()), QStringLiteral("select=") + QString::fromLatin1(PhoneNumberRepository::kSelect)
                                        .remove(QLatin1Char(' ')) +
                                        QStringLiteral("&status=neq.released&order=phone_number.asc.nullslast"));

    // One unreadable row fails the whole list; it is not skipped.
    reply = Json::parse(R"([{"id": "b", "phone_number": "+2", "supports_sms": "yes"}])");
    EXPECT_EQ(failureOf(repository.owned()), kGeneric);
}

// The routing is the backend's to move with the holder: a number routed to a ring group or a forward
// keeps it when only its caller-ID name, or nothing, changes.
TEST_F(PhoneNumberRepositoryTest, AssignWritesTheHolderAndNameButNotTheRoutingAndAsksForTheRowBack) {
    // The two missing values differ in meaning. No user is sent as an explicit null, which clears
    // the holder, while no caller ID leaves the key out, so the stored name is untouched.
    const struct {
        std::optional<QString> callerId;
        std::optional<QString> user;
        const char* body;
    } cases[] = {
        {QStringLiteral("Front desk"), QStringLiteral("u1"), R"({"assigned_user_id":"u1","caller_id_name":"Front desk"})"},
        {QStringLiteral("Zelmo"), std::nullopt, R"({"assigned_user_id":null,"caller_id_name":"Zelmo"})"},
        {std::nullopt, std::nullopt, R"({"assigned_user_id":null})"},
    };
    for (const auto& c : cases) {
        // The update asks for the id of the changed row, and one row back means that it was found.
        reply = Json::parse(R"([{"id": "n1"}])");
        // An empty string from failureOf means that the call succeeded.
        EXPECT_EQ(failureOf(repository.assign(c.callerId, QStringLiteral("n1"), c.user)), QString());
        EXPECT_EQ(last().method, "PATCH");
        EXPECT_EQ(decodedQuery(last()), "select=id&id=eq.n1");
        EXPECT_EQ(lastBody(), Json::parse(c.body));
    }

    // The status is still 200 here. An update that matches no row returns an empty array, and that
    // is how a deleted number is noticed.
    reply = Json::array();
    EXPECT_EQ(failureOf(repository.assign(std::nullopt, QStringLiteral("gone"), QStringLiteral("u1"))),
              "That record no longer exists.");

    // A unique violation is told as a rule the user can understand: one number for each user.
    status = 409;
    reply = Json::parse(R"({"code": "23505", "message": "duplicate key value violates unique constraint \"phone_numbers_one_per_user_idx\""})");
    EXPECT_EQ(failureOf(repository.assign(std::nullopt, QStringLiteral("n1"), QStringLiteral("u1"))),
              "That user already has a number assigned.");
}

TEST_F(PhoneNumberRepositoryTest, FunctionBodiesAndReplies) {
    reply = Json::parse(R"({"numbers": [{"phone_number": "+13125550100", "monthly_cost": "1.00"}]})");
    const std::vector<AvailableNumber> found = await(repository.search(QStringLiteral("312"), QStringLiteral("Chicago"), QStringLiteral("local")));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(last().url.path(), "/functions/v1/search-numbers");
    // The body is compared as text, so the order of its keys counts as well. The country and the
    // features are not arguments; the repository adds them.
    EXPECT_EQ(last().body, R"({"country_code":"US","area_code":"312","locality":"Chicago","number_type":"local","features":["voice","sms"]})");

    // A reply without a numbers key means that nothing was found and is not an error. Empty search
    // terms are left out of the body instead of being sent blank.
    reply = Json::object();
    EXPECT_TRUE(await(repository.search({}, {}, QStringLiteral("toll_free"))).empty());
    EXPECT_EQ(last().body, R"({"country_code":"US","number_type":"toll_free","features":["voice","sms"]})");

    // Here the shape is wrong at three depths: the reply itself, the numbers value, and one entry
    // in the list.
    for (const char* wrong : {R"([])", R"({"numbers": {"phone_number": "+1"}})", R"({"numbers": [1]})"}) {
        reply = Json::parse(wrong);
        EXPECT_EQ(failureOf(repository.search({}, {}, QStringLiteral("local"))), kGeneric) << wrong;
    }

    reply = Json::object();
    // With no message in the reply a standard sentence is returned. An unknown price leaves
    // monthly_cost out of the body.
    EXPECT_EQ(await(repository.buy(QStringLiteral("USD"), std::nullopt, QStringLiteral("+13125550100"))), "Number purchased.");
    EXPECT_EQ(last().body, R"({"phone_number":"+13125550100","currency":"USD"})");
    reply = Json::parse(R"({"message": "Bought +13125550100."})");
    // The backend's own message wins when there is one, and the price goes out as the text it came
    // in.
    EXPECT_EQ(await(repository.buy(QStringLiteral("USD"), QStringLiteral("1.00"), QStringLiteral("+13125550100"))),
              "Bought +13125550100.");
    EXPECT_EQ(last().body, R"({"phone_number":"+13125550100","monthly_cost":"1.00","currency":"USD"})");

    status = 409;
    reply = Json::parse(R"({"error": "That phone number is already in this account."})");
    // This function's error text is meant for the user, so it passes through unchanged.
    EXPECT_EQ(failureOf(repository.buy(QStringLiteral("USD"), std::nullopt, QStringLiteral("+1"))),
              "That phone number is already in this account.");

    // The status must go back to 200, or the release would meet the conflict set above.
    status = 200;
    reply = Json::object();
    await(repository.release(QStringLiteral("n1")));
    EXPECT_EQ(last().url.path(), "/functions/v1/release-number");
    EXPECT_EQ(last().body, R"({"phone_number_id":"n1","confirm":true})");
}

TEST_F(PhoneNumberRepositoryTest, AssignableUsersAreActiveProfilesWithReadableDefaults) {
    // A null name becomes an empty string and a null role becomes agent, so one incomplete profile
    // does not fail the list.
    reply = Json::parse(R"([{"id": "u1", "full_name": null, "role": null}, {"id": "u2", "full_name": "Ada", "role": "admin"}])");
    const std::vector<AssignableUser> users = await(repository.assignableUsers());
    ASSERT_EQ(users.size(), 2U);
    EXPECT_EQ(users[0], (AssignableUser{QStringLiteral("u1"), QString(), QStringLiteral("agent")}));
    EXPECT_EQ(users[1].role, "admin");
    // Inactive users are kept out by the query itself, which is why the filter is checked here and
    // not in the result.
    EXPECT_EQ(decodedQuery(last()), "select=id,full_name,role&is_active=eq.true&order=full_name.asc.nullslast");
}

}  // namespace
}  // namespace zelmo
