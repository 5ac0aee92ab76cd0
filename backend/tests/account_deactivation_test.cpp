// A deactivated account gets no new session, keeps none it had, stops hearing realtime changes, and
// its live token reaches neither storage nor the staff directory, against the running gateway.
#include "backend_client.h"
#include "phoenix_socket.h"
#include "scratch_account.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScratchAccount;
using zelmo::backend_tests::text;

namespace {

// Runs against a live gateway and its database, with a scratch account per test. The flag is
// changed either by SQL through setActive() or by the account's manage call, and the two differ in
// what happens to existing sessions.
class AccountDeactivationTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so nothing is sent when no backend is
    // configured.
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
    }
    // Changes just the profile's flag, so what a test sees afterwards comes from the checks on
    // that flag and not from a session having been ended first.
    void setActive(const ScratchAccount& account, bool active) const {
        client.sql(QStringLiteral("update profiles set is_active = %1 where id = '%2'")
                       .arg(active ? QStringLiteral("true") : QStringLiteral("false"), account.id()));
    }
    // Needs both the status and the message, since a wrong password is answered with 400 as well.
    static bool saysDeactivated(const Reply& reply) {
        return reply.status == 400 && reply.body.contains("This account has been deactivated.");
    }

    BackendClient client;
};

// Takes a refresh token while the account is active, then tries both ways to a session after
// deactivation and again after reactivation.
TEST_F(AccountDeactivationTest, NeitherPasswordNorRefreshTokenOpensASession) {
    const ScratchAccount account(client);
    const Json session = account.signIn().json();
    const std::string refresh = text(session, "refresh_token");
    ASSERT_FALSE(refresh.empty()) << session.dump();

    // Deactivated by a direct profile edit, which leaves its sessions in place.
    setActive(account, false);
    const Reply password = account.signIn();
    EXPECT_TRUE(saysDeactivated(password)) << password.status << password.body.constData();
    // Only someone who knows the password learns why.
    const Reply wrong = account.signIn(QStringLiteral("Not-the-password-9"));
    // The status is the same 400 as for the right password, so the body is what must not give the
    // deactivation away.
    EXPECT_EQ(wrong.status, 400);
    EXPECT_FALSE(wrong.body.contains("deactivated")) << wrong.body.constData();
    const Reply refreshed = account.refresh(refresh);
    EXPECT_TRUE(saysDeactivated(refreshed)) << refreshed.status << refreshed.body.constData();

    // The refused refresh ended the session: reactivating the account does not revive it.
    setActive(account, true);
    // The old token stays refused while a new sign-in works, which shows that the session ended
    // and not that the account is still blocked.
    EXPECT_EQ(account.refresh(refresh).status, 400);
    EXPECT_EQ(account.signIn().status, 200);
}

// Joins a channel on the account's own profile, deactivates the account and checks the order of
// what the socket hears, then tries to join once more with the same token.
TEST_F(AccountDeactivationTest, ItsChannelsCloseAfterTheyHearOfTheDeactivationAndCannotJoinAgain) {
    const ScratchAccount account(client);
    const QByteArray token = QByteArray::fromStdString(text(account.signIn().json(), "access_token"));
    // The filter limits the changes to this account's row, so work on other profiles cannot add
    // frames to the sequence checked below.
    const Json ownProfile = Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "profiles"},
                                          {"filter", "id=eq." + account.id().toStdString()}}});
    PhoenixSocket socket(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(socket.connected);
    ASSERT_EQ(socket.join(QStringLiteral("realtime:me"), token, ownProfile)["payload"]["status"], "ok");

    ASSERT_EQ(account.manage({{"action", "set_active"}, {"is_active", false}}).status, 200);
    // The close is the last frame expected, so once it is there the earlier ones have been
    // recorded too.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !socket.find("phx_close").is_null(); }, 20000));
    // In order: the profile's changes (the flag, then what the cut-off clears), the reason, the close.
    std::vector<std::string> events;
    // Profile changes that follow each other with the flag off count as one entry, since their
    // number does not matter. One arriving after the reason would add a second entry and fail the
    // comparison. System frames without an error status are left out.
    for (const Json& frame : socket.frames) {
        const std::string event = text(frame, "event");
        if (event == "postgres_changes" && frame["payload"]["data"]["record"]["is_active"] == false) {
            if (events.empty() || events.back() != "deactivated profile") {
                events.push_back("deactivated profile");
            }
        } else if (event == "system" && frame["payload"]["status"] == "error") {
            events.push_back(text(frame["payload"], "message"));
        } else if (event == "phx_close") {
            events.push_back(event);
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"deactivated profile", "This account has been deactivated.", "phx_close"}));

    // Remembers how many frames came before, so the search below cannot pick up a reply from the
    // first join.
    const size_t from = socket.frames.size();
    // Uses a new topic with the same token, so the refusal comes from the account's state and not
    // from the closed channel.
    socket.send("2", "2", QStringLiteral("realtime:again"), "phx_join",
                Json{{"config", {{"postgres_changes", ownProfile}}}, {"access_token", token.toStdString()}});
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !socket.find("phx_reply", "2", from).is_null(); }, 15000));
    const Json refused = socket.find("phx_reply", "2", from);
    EXPECT_EQ(refused["payload"]["status"], "error");
    EXPECT_EQ(refused["payload"]["response"]["reason"], "This account has been deactivated.");
}

// Sends the same three requests before and after deactivation with one token issued while the
// account was active.
TEST_F(AccountDeactivationTest, ItsLiveTokenReachesNeitherStorageNorTheStaffDirectory) {
    const ScratchAccount account(client);
    const QByteArray token = QByteArray::fromStdString(text(account.signIn().json(), "access_token"));
    const auto upload = [&](const char* name) {
        return client.send("POST", QStringLiteral("/storage/v1/object/uploads/%1/%2").arg(account.id(), QLatin1String(name)), "note",
                           {{"Content-Type", "text/plain"}}, token);
    };
    const auto list = [&] {
        return client.send("POST", QStringLiteral("/storage/v1/object/list/uploads"),
                           QByteArray::fromStdString(Json{{"prefix", account.id().toStdString()}}.dump()), {}, token);
    };
    const auto directory = [&] { return client.send("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, {}, token).json(); };
    // These checks prove that the token worked and that there was something to see; without them
    // the empty answers below would prove nothing.
    ASSERT_EQ(upload("before.txt").status, 200);
    ASSERT_EQ(list().json().size(), 1u);
    ASSERT_GT(directory().size(), 1u) << "an active agent sees the staff directory";

    setActive(account, false);
    const Reply refusedUpload = upload("after.txt");
    // The refusal is read from the statusCode field in the body, which is a string, and not from
    // the HTTP status.
    EXPECT_EQ(text(refusedUpload.json(), "statusCode"), "403") << refusedUpload.body.constData();
    const Reply listed = list();
    // An empty list is expected here and not an error, although before.txt was listed a moment
    // ago.
    EXPECT_EQ(listed.json(), Json::array()) << listed.body.constData();
    EXPECT_EQ(directory(), Json::array({{{"id", account.id().toStdString()}}})) << "only the own profile row stays readable";
    // Cleans up through SQL, because the account's own token no longer reaches its objects. The id
    // prefix keeps the delete to this account's files.
    client.sql(QStringLiteral("delete from storage.objects where bucket_id = 'uploads' and name like '%1/%'").arg(account.id()));
}

}  // namespace
