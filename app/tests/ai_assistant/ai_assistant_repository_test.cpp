/*
 * Checks how AiAssistantRepository treats function replies and missing sign-ins, with a fake
 * transport in place of the network. The transport answers each request with status 200 and the
 * current value of reply, and records what was sent. Tests therefore set reply first, call the
 * repository, then look at the exception or at the recorded requests.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "core/errors/app_failure.h"
#include "features/ai_assistant/data/ai_assistant_repository.h"

#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::await;

namespace {

class AiAssistantRepositoryTest : public ::testing::Test {
protected:
    // The handler captures the fixture and reads reply when a request arrives, not when it is
    // built, so a test can change the answer between calls. It also means reply may be declared
    // after the transport.
    AiAssistantRepositoryTest()
        : transport(std::make_shared<supabase::test::FakeTransport>(
              [this](const supabase::HttpRequest&) { return supabase::test::jsonReply(200, reply); })),
          client(QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
                 supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(client) {}

    // The order of these members matters: the client is built with the transport and the
    // repository with the client, and they are destroyed in reverse.
    std::shared_ptr<supabase::test::FakeTransport> transport;
    supabase::SupabaseClient client;
    AiAssistantRepository repository;
    Json reply = nullptr;
};

TEST_F(AiAssistantRepositoryTest, ProcessingCompletesUnlessTheReplyCarriesAnError) {
    // Success does not depend on the shape of the reply: an object without an error, one whose
    // error is null, a bare string and a bare null all pass.
    for (const Json& fine : {Json{{"status", "queued"}}, Json{{"error", nullptr}}, Json("started"), Json(nullptr)}) {
        reply = fine;
        EXPECT_NO_THROW(await(repository.processCall(QStringLiteral("call-1")))) << fine.dump();
    }
    const supabase::HttpRequest& sent = transport->requests.front();
    EXPECT_TRUE(sent.url.path().endsWith(QStringLiteral("/functions/v1/process-conversation-ai")));
    EXPECT_EQ(Json::parse(sent.body.toStdString()), (Json{{"call_id", "call-1"}}));

    // The status is 200 here too, so the error field alone makes the call fail. A string becomes
    // the message as it stands, and any other value becomes its compact JSON text. The reply's
    // "no_recording" is not passed on as the failure's code.
    for (const auto& [error, message] : {std::pair{Json("This call has no recording."), "This call has no recording."},
                                         std::pair{Json{{"detail", 1}}, "{\"detail\":1}"}}) {
        reply = Json{{"error", error}, {"code", "no_recording"}};
        try {
            await(repository.processCall(QStringLiteral("call-1")));
            ADD_FAILURE() << "an error reply must fail";
        } catch (const AppFailure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(message));
            EXPECT_FALSE(failure.code());
        }
    }
}

TEST_F(AiAssistantRepositoryTest, ReviewsNeedASignedInUserAndSendNothingWithoutOne) {
    const ConversationAi analysis = ConversationAi::fromMap(Json{{"id", "a1"}});
    // std::function gives the two lambdas one type so that they can share a list; each request
    // starts inside the try block, where its failure is caught.
    for (auto attempt : {std::function<QCoro::Task<>()>([&] { return repository.markReviewed(QStringLiteral("a1")); }),
                         std::function<QCoro::Task<>()>([&] {
                             return repository.review(analysis, QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("o"),
                                                      QStringLiteral("n"), QStringLiteral("p"));
                         })}) {
        try {
            await(attempt());
            ADD_FAILURE() << "nobody is signed in";
        } catch (const AppFailure& failure) {
            EXPECT_EQ(failure.message(), QStringLiteral("Not authenticated"));
            EXPECT_FALSE(failure.code());
        }
    }
    // The sign-in check has to come before any traffic: an error after a request had gone out
    // would fail here.
    EXPECT_TRUE(transport->requests.empty());
}

}  // namespace
