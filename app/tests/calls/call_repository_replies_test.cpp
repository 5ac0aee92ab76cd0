/*
 * Runs a CallRepository against a fake transport that answers each request with the fixture's
 * current status and JSON, so no server is needed. A test sets those two fields, awaits a
 * repository call, then checks the returned value or failure text and the last request the
 * transport recorded.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "core/errors/app_failure.h"
#include "features/calls/data/call_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using test::failureOf;

using supabase::test::FakeTransport;
using supabase::test::jsonReply;

class CallRepositoryReplies : public ::testing::Test {
protected:
    // The lambda reads status and reply when a request is sent, not when the fixture is built, so
    // a test can change them between calls. The transport comes first because the client options
    // copy its pointer.
    CallRepositoryReplies()
        : transport(std::make_shared<FakeTransport>([this](const supabase::HttpRequest&) { return jsonReply(status, reply); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(&backend) {}

    // Needs at least one request sent before it, since it takes the last recorded one.
    Json sentBody() const { return Json::parse(transport->requests.back().body.toStdString()); }

    int status = 200;
    Json reply;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    CallRepository repository;
};

// A 200 reply counts as a link only if it is an object with a non-empty string under "url"; other
// shapes give one fixed message. An "error" text wins even when a url stands beside it and the
// status is 200.
TEST_F(CallRepositoryReplies, PlaybackLink) {
    const QString none = QStringLiteral("No playback URL was returned.");
    const struct {
        int status;
        const char* reply;
        QString failure;
    } cases[] = {
        {200, R"({"url":""})", none},
        {200, R"({"url":5})", none},
        {200, R"({})", none},
        {200, R"([])", none},
        {200, R"("https://backend.test/a.wav")", none},
        {200, R"(null)", none},
        {200, R"({"error":"Not yours.","url":"https://backend.test/a.wav"})", QStringLiteral("Not yours.")},
        {410, R"({"error":"This recording was deleted after its retention period.","code":"expired"})",
         QStringLiteral("This recording was deleted after its retention period.")},
    };
    for (const auto& c : cases) {
        status = c.status;
        reply = Json::parse(c.reply);
        EXPECT_EQ(failureOf(repository.recordingUrl(QStringLiteral("r1"))), c.failure) << c.reply;
    }
    // The last case left 410 behind, so the success check has to put the status back.
    status = 200;
    reply = {{"url", "https://backend.test/a.wav?token=t"}};
    EXPECT_EQ(zelmo::testing::await(repository.recordingUrl(QStringLiteral("r1"))),
              QStringLiteral("https://backend.test/a.wav?token=t"));
    EXPECT_TRUE(transport->requests.back().url.path().endsWith(QLatin1String("/functions/v1/get-recording-url")));
    EXPECT_EQ(sentBody(), Json({{"recording_id", "r1"}}));
}

TEST_F(CallRepositoryReplies, Hangup) {
    CallLog call;
    call.id = QStringLiteral("log-1");
    // The call has an answer time so that the exact comparison of the body below would fail if it
    // were sent along.
    call.answeredAt = QDateTime::currentDateTime();
    reply = {{"ok", true}, {"status", "completed"}};
    zelmo::testing::await(repository.hangup(call));
    EXPECT_TRUE(transport->requests.back().url.path().endsWith(QLatin1String("/functions/v1/hangup-call")));
    // No answer time is sent; the ending is marked as the live board's, which the server records.
    EXPECT_EQ(sentBody(), Json({{"call_log_id", "log-1"}, {"from_live_board", true}}));

    // The status is still 200 here: the "error" key alone must turn the reply into a failure.
    reply = {{"error", "You cannot end this call."}};
    EXPECT_EQ(failureOf(repository.hangup(call)), QStringLiteral("You cannot end this call."));
    status = 502;
    reply = {{"error", "Telnyx could not end the call. Try again."}, {"code", "provider_failed"}};
    EXPECT_EQ(failureOf(repository.hangup(call)), QStringLiteral("Telnyx could not end the call. Try again."));
}

}  // namespace
}  // namespace zelmo
