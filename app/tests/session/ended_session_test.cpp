#include "session_fixture.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/signed_out_answer_watch.h"
#include "shell/app_shell.h"

#include "testing/event_loop.h"

#include <QCoreApplication>

using namespace zelmo;

namespace {

const QString kEnded = QStringLiteral("Your session has ended. Sign in again.");
const zelmo::test::DeskUser kAgent{QStringLiteral("ada@zelmo.local"), AppRole::agent, QStringLiteral("Ada")};

class EndedSession : public zelmo::test::SessionFixture {
protected:
    // The window is on the sign-in page, with nothing of the session left in it.
    void expectSignInPageSaying(const QString& message) {
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return location() == u"/login"; })) << location().toStdString();
        settle();
        EXPECT_EQ(container->read(sessionControllerProvider).message(), message);
        EXPECT_TRUE(shownTexts().contains(message)) << shownTexts().join(u" | ").toStdString();
        EXPECT_EQ(app->findChild<AppShell*>(), nullptr) << "no half-signed-in window";
    }
};

// The backend refused the session (its refresh token or the session itself is gone): the window
// signs out here too, and the backend is told so.
TEST_F(EndedSession, AnAnswerThatEndsTheSessionReturnsTheWindowToSignIn) {
    signIn(kAgent);
    go(QStringLiteral("/voicemail"));
    answers.report();
    expectSignInPageSaying(kEnded);
    EXPECT_EQ(auth->signOuts, 1);
    // A late answer of the same kind, once signed out, changes nothing.
    answers.report();
    settle();
    EXPECT_EQ(auth->signOuts, 1);
}

// The backend client dropped a session that it could no longer refresh.
TEST_F(EndedSession, TheClientDroppingTheSessionReturnsTheWindowToSignIn) {
    signIn(kAgent);
    auth->publish(supabase::AuthChangeEvent::SignedOut);
    expectSignInPageSaying(kEnded);
}

// A sign-out asked for here shows the sign-in page without a message.
TEST_F(EndedSession, SigningOutHereSaysNothing) {
    signIn(kAgent);
    signOut();
    EXPECT_EQ(container->read(sessionControllerProvider).message(), std::nullopt);
}

TEST(SignedOutAnswerWatch, TellsTheAnswersThatEndTheSession) {
    struct Case {
        const char* path;
        int status;
        const char* code;
        bool ends;
    };
    const Case cases[] = {
        {"/auth/v1/token?grant_type=refresh_token", 400, "refresh_token_not_found", true},
        {"/auth/v1/token?grant_type=refresh_token", 400, "refresh_token_already_used", true},
        {"/auth/v1/token?grant_type=refresh_token", 400, "user_banned", true},  // deactivated meanwhile
        {"/auth/v1/user", 403, "session_not_found", true},
        {"/auth/v1/token?grant_type=password", 400, "invalid_credentials", false},  // a mistyped password at sign-in
        {"/auth/v1/token?grant_type=password", 400, "user_banned", false},  // a refused sign-in holds no session
        {"/auth/v1/logout", 403, "session_not_found", false},   // a sign-out of a session already gone
        {"/auth/v1/token", 503, "unexpected_failure", false},
        {"/rest/v1/contacts", 401, "PGRST301", false},  // an expired token, refreshed and retried by the client
        {"/auth/v1/user", 200, nullptr, false},
    };
    for (const Case& c : cases) {
        Json body = Json::object();
        if (c.code) {
            body = {{"code", c.status}, {"error_code", c.code}, {"msg", "refused"}};
        }
        EXPECT_EQ(SignedOutAnswerWatch::endsSession(QUrl(QString::fromLatin1(c.path)), supabase::test::jsonReply(c.status, body)),
                  c.ends)
            << c.path << " " << c.status << " " << (c.code ? c.code : "");
    }
}

}  // namespace
