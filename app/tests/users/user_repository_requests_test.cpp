/*
 * Pins down the exact requests the user repository sends and how it treats the replies, without a
 * network. A test sets the status and reply it wants, runs a repository call to its end, then
 * inspects the last request the fake transport recorded. Bodies are compared as text, paths and
 * decoded queries piece by piece.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "features/users/data/user_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmo {
namespace {

using supabase::HttpRequest;
using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

// What the repository sends to the functions and how it reads their replies, on a fake transport.
class UserRepositoryRequests : public ::testing::Test {
protected:
    // The transport's handler captures this fixture and reads status and reply when a request
    // arrives, so a test can change them between calls. The client's address is a mere
    // placeholder, as the fake transport answers instead, and token refresh is off so that no
    // extra request gets in.
    UserRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest&) { return jsonReply(status, reply); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(backend) {}

    // Parsing and dumping again evens out spacing before the text comparison. There must have been
    // a request, since back() on an empty list is undefined.
    std::string lastBody() const { return Json::parse(transport->requests.back().body.toStdString()).dump(); }
    QString lastPath() const { return transport->requests.back().url.path(); }

    int status = 200;
    Json reply = Json::object();
    // Declared ahead of the client, which receives it in its options, and behind status and reply,
    // which its handler reads.
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    UserRepository repository;
};

TEST_F(UserRepositoryRequests, BodiesKeepTheirKeyOrderAndLeaveOutWhatIsAbsent) {
    // Creating an account needs a textual user_id in the reply, otherwise the call fails. The
    // other calls in the table get the same reply.
    reply = {{"user_id", "u-1"}};
    // The first row shows the trimming: address, extension and name lose their outer spaces, while
    // the password goes out exactly as typed. An extension of three spaces counts as absent, so
    // its key is left out rather than sent empty.
    const struct {
        const char* name;
        std::function<void(const UserRepository&)> call;
        const char* function;
        const char* body;
    } cases[] = {
        {"create with extension",
         [](const UserRepository& r) { await(r.create(QStringLiteral(" a@b.co "), QStringLiteral(" 2001 "), QStringLiteral(" Ann Lee "), true, QStringLiteral(" pass word "), AppRole::member)); },
         "create-user",
         R"({"action":"create","full_name":"Ann Lee","email":"a@b.co","password":" pass word ","role":"member","extension":"2001","is_active":true})"},
        {"create without extension",
         [](const UserRepository& r) { await(r.create(QStringLiteral("a@b.co"), std::nullopt, QStringLiteral("Ann"), false, QStringLiteral("p"), AppRole::superAdmin)); },
         "create-user",
         R"({"action":"create","full_name":"Ann","email":"a@b.co","password":"p","role":"super_admin","is_active":false})"},
        {"update with a blank extension",
         [](const UserRepository& r) { await(r.update(QStringLiteral("a@b.co"), QStringLiteral("   "), QStringLiteral("Ann"), true, AppRole::agent, QStringLiteral("u-1"))); },
         "create-user",
         R"({"action":"update","user_id":"u-1","full_name":"Ann","email":"a@b.co","role":"agent","is_active":true})"},
        {"set active", [](const UserRepository& r) { await(r.setActive(false, QStringLiteral("u-1"))); }, "create-user",
         R"({"action":"set_active","user_id":"u-1","is_active":false})"},
        {"reset password", [](const UserRepository& r) { await(r.resetPassword(QStringLiteral("Xy3!"), QStringLiteral("u-1"))); }, "create-user",
         R"({"action":"reset_password","user_id":"u-1","password":"Xy3!"})"},
        {"delete", [](const UserRepository& r) { await(r.deleteUser(QStringLiteral("u-1"))); }, "create-user",
         R"({"action":"delete","user_id":"u-1"})"},
        {"provision", [](const UserRepository& r) { await(r.provisionCredential(QStringLiteral("u-1"))); }, "provision-sip-credential",
         R"({"action":"provision","user_id":"u-1"})"},
        {"revoke", [](const UserRepository& r) { await(r.revokeCredential(QStringLiteral("u-1"))); }, "provision-sip-credential",
         R"({"action":"revoke","user_id":"u-1"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambdas await their call, so the request is recorded before the path and body are
        // read.
        c.call(repository);
        EXPECT_EQ(lastPath(), QStringLiteral("/functions/v1/") + QLatin1String(c.function));
        EXPECT_EQ(lastBody(), c.body);
    }
}

TEST_F(UserRepositoryRequests, RepliesAreReadLenientlyForCredentialsAndStrictlyForANewAccount) {
    // A credential reply without its fields is no failure: both come back empty.
    reply = Json::object();
    const SipCredential empty = await(repository.provisionCredential(QStringLiteral("u-1")));
    EXPECT_EQ(empty.credentialId, QString());
    EXPECT_EQ(empty.sipUsername, QString());
    reply = {{"telnyx_credential_id", "cred-9"}, {"sip_username", "gencred9"}};
    const SipCredential made = await(repository.provisionCredential(QStringLiteral("u-1")));
    EXPECT_EQ(made.credentialId, QStringLiteral("cred-9"));
    EXPECT_EQ(made.sipUsername, QStringLiteral("gencred9"));

    // Returns the call without awaiting it, so that failureOf can run it and hand back the message
    // of its failure.
    const auto create = [this] {
        return repository.create(QStringLiteral("a@b.co"), std::nullopt, QStringLiteral("Ann"), true, QStringLiteral("password"), AppRole::agent);
    };
    // These replies arrive with status 200 and still fail: the id is missing, is a number instead
    // of text, or the reply is no object at all. The caller is shown the general message, since
    // such a reply holds no text meant for a user.
    for (const Json& without : {Json::object(), Json{{"user_id", 7}}, Json::array()}) {
        reply = without;
        EXPECT_EQ(failureOf(create()), QStringLiteral("Something went wrong. Please try again."));
    }
    // With an error status and a text from the server, that text reaches the caller unchanged
    // instead of the general message.
    status = 409;
    reply = {{"error", "That extension is already taken."}, {"code", "extension_taken"}};
    EXPECT_EQ(failureOf(create()), QStringLiteral("That extension is already taken."));
}

TEST_F(UserRepositoryRequests, TheListAsksForLiveProfilesByNameWithOneQuotedSearch) {
    // The list is read from an array. An empty one is enough, as the test is about the request.
    reply = Json::array();
    // The comma and brackets in the search would otherwise read as syntax of the or=(...) filter.
    // Quoting the value keeps them as text, and the outer spaces are trimmed before the wildcards
    // are added.
    await(repository.list(AppRole::agent, QStringLiteral("  o'brien, (x)  ")));
    const QString query = decodedQuery(transport->requests.back());
    EXPECT_TRUE(query.contains(QStringLiteral("deleted_at=is.null"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("role=eq.agent"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral("order=full_name.asc.nullslast"))) << query.toStdString();
    EXPECT_TRUE(query.contains(QStringLiteral(R"(or=(full_name.ilike."*o'brien, (x)*",email.ilike."*o'brien, (x)*",extension.ilike."*o'brien, (x)*"))")))
        << query.toStdString();

    // A search of spaces trims to nothing and a missing role means any role, so neither filter may
    // appear in the query.
    await(repository.list(std::nullopt, QStringLiteral("   ")));
    const QString everyone = decodedQuery(transport->requests.back());
    EXPECT_FALSE(everyone.contains(QStringLiteral("or=")));
    EXPECT_FALSE(everyone.contains(QStringLiteral("role=")));
}

}  // namespace
}  // namespace zelmo
