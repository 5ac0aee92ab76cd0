/*
 * Checks file storage and server functions against a live backend. The storage test takes one
 * object through its whole life: upload, refused and allowed overwrite, download by session and by
 * signed link, removal. Its steps build on each other and must stay in this order. The function
 * tests look at both outcomes, the FunctionError thrown for a refused call and the Json returned
 * for an accepted one.
 */
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "supabase/errors.h"
#include "supabase/network_transport.h"

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;

class BackendStorageTest : public zelmo::testing::BackendTest {};
class BackendFunctionsTest : public zelmo::testing::BackendTest {};

TEST_F(BackendStorageTest, UploadSignDownloadAndRemove) {
    auto agent = signedIn("agent");
    const StorageBucket bucket = agent->storage().from("uploads");
    // The spaces, ampersand and plus sign have to be encoded in the URL and still reach the server
    // unchanged. The key returned by the upload is compared with the unencoded path for that
    // reason.
    const QString path = uniqueTag() + "/notes & calls/a b+c.txt";

    const QString key = await(bucket.upload(path, "first", {"text/plain", false, 60}));
    EXPECT_EQ(key, "uploads/" + path);
    try {
        // The second field of the options decides on overwriting. With false an existing path is
        // refused, and with true, further down, the same call replaces the content.
        await(bucket.upload(path, "second", {"text/plain", false, 60}));
        ADD_FAILURE() << "overwrote without upsert";
    } catch (const StorageError& e) {
        // Storage reports the conflict in the body while the HTTP status is a plain 400, so code
        // that needs to recognise a duplicate must read statusCode().
        EXPECT_EQ(e.statusCode(), "409");
        EXPECT_EQ(e.httpStatus(), 400);
    }
    await(bucket.upload(path, "second", {"text/plain", true, 60}));
    EXPECT_EQ(await(bucket.download(path)), "second");

    // A signed link works for anyone, without the key or a session.
    const QString link = await(bucket.createSignedUrl(path, 60));
    NetworkTransport plain(Clock::system());
    HttpRequest get;
    get.url = QUrl(link);
    const HttpResponse fetched = await(plain.send(get));
    EXPECT_EQ(fetched.status, 200) << link.toStdString();
    EXPECT_EQ(fetched.body, "second");

    const Json removed = await(bucket.remove({path, uniqueTag() + "/missing.txt"}));
    // The reply lists only objects that were really removed. The missing path adds no entry and
    // raises no error, so two paths give a size of one.
    EXPECT_EQ(removed.size(), 1u) << removed.dump();
    try {
        await(bucket.download(path));
        ADD_FAILURE() << "removed object still downloadable";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.statusCode(), "404");
    }
}

TEST_F(BackendFunctionsTest, FailuresCarryStatusAndTheFunctionsOwnError) {
    auto anonymous = newClient();
    const struct {
        const char* name;
        // Borrowed from the anonymous client above, which has to outlive the table.
        SupabaseClient* client;
        QString function;
        Json body;
        // Zero means that any status from 400 to 499 will do.
        int status;
    } cases[] = {
        {"not deployed", anonymous.get(), "no-such-function", Json::object(), 404},
        {"needs a session", anonymous.get(), "secrets-status", Json::object(), 401},
        {"wrong reset code", anonymous.get(), "password-reset-confirm",
         {{"email", account("member").email.toStdString()}, {"code", "000000"}, {"password", "irrelevant-1"}}, 0},
    };
    for (const auto& c : cases) {
        try {
            await(c.client->functions().invoke(c.function, c.body));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FunctionError& e) {
            if (c.status) {
                EXPECT_EQ(e.status(), c.status) << c.name;
            } else {
                EXPECT_GE(e.status(), 400) << c.name;
                EXPECT_LT(e.status(), 500) << c.name;
            }
            EXPECT_FALSE(e.relayError()) << c.name;
            // Ends the test if the details are not an object, because the next check looks up a
            // key in them.
            ASSERT_TRUE(e.details().is_object()) << c.name << ": " << e.details().dump();
            EXPECT_TRUE(e.details()["error"].is_string()) << c.name << ": " << e.details().dump();
        }
    }
}

TEST_F(BackendFunctionsTest, SucceedAnonymouslyOrWithASession) {
    auto anonymous = newClient();
    const Json reply = await(anonymous->functions().invoke("password-reset-request",
                                                           {{"email", "nobody-" + uniqueTag().toLower().toStdString() + "@zelmo.local"}}));
    // The address belongs to no account, yet the call is expected to succeed with an object and
    // not to report the address as unknown.
    EXPECT_TRUE(reply.is_object()) << reply.dump();

    auto admin = signedIn("super_admin");
    // The same function answers 401 to the anonymous client in the test above, so this call shows
    // that the session is sent along.
    EXPECT_NO_THROW(await(admin->functions().invoke("secrets-status")));
}

}  // namespace
}  // namespace zelmo::supabase
