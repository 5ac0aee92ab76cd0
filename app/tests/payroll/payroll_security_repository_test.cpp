/*
 * Drives the payroll passcode repository against a backend client whose transport is faked, and
 * checks both directions of the traffic: the path and exact body that go out, and the value or
 * failure text that comes back. The fixture joins one repository to one client, so a test sets the
 * status and reply on `backend`, awaits a repository call and then looks at the requests the
 * transport recorded. Failures are compared through `failureOf`, which turns a thrown AppFailure
 * into its message. Nobody signs in here, which is what the last test relies on.
 */
#include "payroll_test_client.h"

#include "core/errors/app_failure.h"
#include "features/payroll/data/payroll_security_repository.h"

#include "testing/await.h"

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::await;

namespace {

class PayrollSecurityRepositoryTest : public ::testing::Test {
protected:
    // Runs the action to its end and gives the message of the AppFailure it threw, or an empty
    // string when it succeeded, so a table can write "" for success. Another exception type is not
    // caught and fails the test. The action is held by reference until `await` returns, which
    // keeps the lambda's captures alive while its coroutine is suspended.
    QString failureOf(const std::function<QCoro::Task<>()>& action) {
        try {
            await(action());
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return {};
    }

    test::PayrollTestClient backend;
    PayrollSecurityRepository repository{backend.client};
};

TEST_F(PayrollSecurityRepositoryTest, VerifySendsThePasscodeAsTypedAndReadsTheUnlockSession) {
    backend.reply = Json{{"token", "t-1"}, {"expires_at", "2030-01-02T03:04:05.123456+00:00"}};
    const PayrollVerification granted = await(repository.verify(QStringLiteral(" Ab 12 ")));
    EXPECT_EQ(granted.token, "t-1");
    EXPECT_EQ(granted.expiresAt.timeSpec(), Qt::LocalTime);
    // QDateTime holds milliseconds, so the .123456 seconds of the reply are expected as 123 ms.
    // Comparing in UTC keeps the result independent of the time zone of the machine.
    EXPECT_EQ(granted.expiresAt.toUTC(), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5, 123), Qt::UTC));
    ASSERT_EQ(backend.transport->requests.size(), 1u);
    EXPECT_EQ(backend.transport->requests[0].url.path(), "/functions/v1/payroll-passcode-verify");
    // The body is compared as text, so the spaces around and inside the passcode must survive, and
    // the fingerprint must be sent as an explicit null instead of being left out.
    EXPECT_EQ(backend.transport->requests[0].body, R"({"passcode":" Ab 12 ","device_fingerprint":null})");
}

// The functions' {"error": text} in a reply or an error status is the message; anything else
// unreadable is the generic failure, or the missing-session text for a verify reply.
TEST_F(PayrollSecurityRepositoryTest, RefusalsAndUnreadableRepliesBecomeTheirMessages) {
    // Expected when a verify reply lacks a token with a readable expiry: "soon" fails just as a
    // missing `expires_at` does. The same replies are a success for `setPasscode`, hence the empty
    // strings in the last column.
    const QString noSession = QStringLiteral("The server did not return an unlock session.");
    struct Case {
        int status;
        Json reply;
        QString verifyFailure;
        QString createFailure;
    } const cases[] = {
        {200, Json{{"error", "That passcode is not correct."}}, "That passcode is not correct.", "That passcode is not correct."},
        {401, Json{{"error", "That passcode is not correct."}, {"code", "wrong_passcode"}}, "That passcode is not correct.",
         "That passcode is not correct."},
        {429, Json{{"error", "Too many wrong passcodes. Try again in 15 minutes."}},
         "Too many wrong passcodes. Try again in 15 minutes.", "Too many wrong passcodes. Try again in 15 minutes."},
        {200, Json::object(), noSession, ""},
        {200, nullptr, noSession, ""},
        {200, Json{{"token", "t-1"}, {"expires_at", "soon"}}, noSession, ""},
        {200, Json{{"token", "t-1"}}, noSession, ""},
        {200, Json::array(), "Something went wrong. Please try again.", "Something went wrong. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dump() + " " + std::to_string(c.status));
        backend.status = c.status;
        backend.reply = c.reply;
        // The wrapping coroutine drops the result of `verify`, because `failureOf` takes tasks
        // without a value.
        EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await repository.verify(QStringLiteral("Secret12")); }), c.verifyFailure);
        EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await repository.setPasscode(QStringLiteral("Secret12")); }), c.createFailure);
    }
}

TEST_F(PayrollSecurityRepositoryTest, EachCallSendsItsFunctionAndKeysInOrder) {
    struct Case {
        std::function<QCoro::Task<Json>()> call;
        const char* path;
        const char* body;
    } const cases[] = {
        {[&] { return repository.sendRecoveryEmailCode(QStringLiteral("me@example.com")); }, "/functions/v1/payroll-passcode-create",
         R"({"action":"send_email_code","email":"me@example.com"})"},
        {[&] { return repository.confirmRecoveryEmailCode(QStringLiteral("123456")); }, "/functions/v1/payroll-passcode-create",
         R"({"action":"confirm_email_code","code":"123456"})"},
        {[&] { return repository.setPasscode(QStringLiteral("Secret12")); }, "/functions/v1/payroll-passcode-create",
         R"({"action":"set_passcode","passcode":"Secret12"})"},
        {[&] { return repository.requestRecovery(QStringLiteral("me@example.com")); }, "/functions/v1/payroll-passcode-recover",
         R"({"email":"me@example.com"})"},
        {[&] { return repository.resetWithCode(QStringLiteral("123456"), QStringLiteral("Secret12")); },
         "/functions/v1/payroll-passcode-reset", R"({"code":"123456","passcode":"Secret12"})"},
    };
    for (const Case& c : cases) {
        // The transport keeps what earlier cases sent, so without this the count of one below
        // would fail from the second case on.
        backend.transport->requests.clear();
        // The backend's default reply is an empty object, and these calls hand the decoded reply
        // back to the caller.
        EXPECT_EQ(await(c.call()), Json::object());
        ASSERT_EQ(backend.transport->requests.size(), 1u);
        EXPECT_EQ(backend.transport->requests[0].url.path(), c.path);
        EXPECT_EQ(backend.transport->requests[0].body, c.body);
    }
}

TEST_F(PayrollSecurityRepositoryTest, WithoutASessionNobodyHasAPasscodeAndNothingIsAsked) {
    // The answer is false without a request, so a signed-out caller gets a plain no and not a
    // failure.
    EXPECT_FALSE(await(repository.hasPasscode()));
    EXPECT_TRUE(backend.transport->requests.empty());
}

}  // namespace
