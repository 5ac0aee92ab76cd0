/*
 * Runs VoicemailRepository over a fake transport and checks the requests it sends and what it
 * makes of the replies. The handler answers a PATCH with updateStatus and other requests with the
 * current reply, so a test steers the backend by setting those two fields. Sent requests pile up
 * in the transport, where path() and body() read them by position. The clock is fixed, which makes
 * the timestamps in the requests exact.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "core/errors/app_failure.h"
#include "features/voicemail/data/voicemail_repository.h"

#include "base/manual_clock.h"
#include "supabase/errors.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::await;

namespace {

class VoicemailRepositoryTest : public ::testing::Test {
protected:
    // Without a stored session or automatic refresh, no extra request can shift the positions the
    // tests rely on.
    VoicemailRepositoryTest()
        : transport(std::make_shared<supabase::test::FakeTransport>()),
          client(QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
                 supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(client, clock) {
        // The 250 milliseconds are there to be seen: they must appear in the request as "07.250Z".
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 15, 7, 250), Qt::UTC));
        // The handler reads the fields when a request arrives, so a test may change them between
        // calls.
        transport->handler = [this](const supabase::HttpRequest& request) {
            const bool update = request.method == "PATCH";
            return supabase::test::jsonReply(update ? updateStatus : 200, update ? Json::array() : reply);
        };
    }

    // An index past the last request throws instead of reading beyond the list.
    Json body(std::size_t index) const { return Json::parse(transport->requests.at(index).body.toStdString()); }
    QString path(std::size_t index) const { return transport->requests.at(index).url.path(); }

    ManualClock clock;
    // The client is built from the transport and the repository from the client and the clock, so
    // this order of declaration has to stay.
    std::shared_ptr<supabase::test::FakeTransport> transport;
    supabase::SupabaseClient client;
    VoicemailRepository repository;
    int updateStatus = 200;
    Json reply = nullptr;
};

TEST_F(VoicemailRepositoryTest, EachChangeUpdatesTheMessageThenWritesItsEvent) {
    struct Case {
        // Held as a function because a QCoro task starts as soon as it is created. Tasks stored
        // directly would send their requests before the loop begins.
        std::function<QCoro::Task<>()> action;
        Json values;
        const char* event;
    };
    const std::vector<Case> cases{
        {[&] { return repository.markRead(QStringLiteral("vm-1")); },
         Json{{"is_read", true}, {"read_at", "2026-03-05T09:15:07.250Z"}}, "voicemail_read"},
        {[&] { return repository.setCompleted(QStringLiteral("vm-1")); }, Json{{"status", "completed"}}, "voicemail_completed"},
        {[&] { return repository.archive(QStringLiteral("vm-1")); },
         Json{{"status", "archived"}, {"is_archived", true}, {"archived_at", "2026-03-05T09:15:07.250Z"}}, "voicemail_archived"},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that position 0 is the update and position 1 the event.
        transport->requests.clear();
        await(c.action());
        ASSERT_EQ(transport->requests.size(), 2u) << c.event;
        EXPECT_EQ(transport->requests[0].method, "PATCH");
        EXPECT_TRUE(path(0).endsWith(QStringLiteral("/voicemails")));
        // The filter confines the update to this one message.
        EXPECT_EQ(supabase::test::decodedQuery(transport->requests[0]), QStringLiteral("id=eq.vm-1"));
        EXPECT_EQ(body(0), c.values);
        EXPECT_TRUE(path(1).endsWith(QStringLiteral("/voicemail_events")));
        // Nobody is signed in here: the event names no one.
        EXPECT_EQ(body(1), (Json{{"voicemail_id", "vm-1"}, {"event_type", c.event}, {"performed_by", nullptr}}));
    }
}

TEST_F(VoicemailRepositoryTest, AFailedUpdateWritesNoEventAndLeavesAsTheBackendError) {
    updateStatus = 403;
    EXPECT_THROW(await(repository.archive(QStringLiteral("vm-1"))), supabase::PostgrestError);
    // One request means that the event was not sent once the update had been refused.
    EXPECT_EQ(transport->requests.size(), 1u);
}

TEST_F(VoicemailRepositoryTest, FunctionRepliesBecomeALinkOrTheirOwnError) {
    struct Case {
        Json reply;
        std::optional<const char*> url;
        const char* failure;
    };
    // A link counts only if it is text inside an object: with a url of 5 the error text is used,
    // and with neither there is a general message. A bare string is not taken as a link, even if
    // it looks like one.
    const std::vector<Case> cases{
        {Json{{"url", "https://backend.test/storage/v1/object/sign/voicemail-audio/a.wav?token=t"}},
         "https://backend.test/storage/v1/object/sign/voicemail-audio/a.wav?token=t", ""},
        {Json{{"error", "This message has no audio."}}, std::nullopt, "This message has no audio."},
        {Json{{"url", 5}, {"error", "Broken link"}}, std::nullopt, "Broken link"},
        {Json::object(), std::nullopt, "Playback unavailable"},
        {Json("https://somewhere"), std::nullopt, "Playback unavailable"},
        {Json(nullptr), std::nullopt, "Playback unavailable"},
    };
    for (const Case& c : cases) {
        reply = c.reply;
        try {
            const QString url = await(repository.playbackUrl(QStringLiteral("vm-1")));
            // If a link comes back where none was expected, the placeholder differs from it and
            // the check fails. The empty failure text does the same for an unexpected error.
            EXPECT_EQ(url, QString::fromUtf8(c.url.value_or("<failure expected>"))) << c.reply.dump();
        } catch (const AppFailure& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(c.failure)) << c.reply.dump();
            EXPECT_FALSE(failure.code());
        }
    }
    // The list was not emptied between the cases, so position 0 is the request of the first one.
    EXPECT_TRUE(path(0).endsWith(QStringLiteral("/functions/v1/get-voicemail-audio")));
    EXPECT_EQ(body(0), (Json{{"voicemail_id", "vm-1"}}));

    transport->requests.clear();
    // Unlike playback, a retry needs nothing from the reply. Text, null and even a null error
    // count as success; the error text further down makes it fail.
    for (const Json& fine : {Json{{"status", "queued"}}, Json{{"error", nullptr}}, Json("accepted"), Json(nullptr)}) {
        reply = fine;
        EXPECT_NO_THROW(await(repository.retryProcessing(QStringLiteral("vm-2")))) << fine.dump();
    }
    EXPECT_TRUE(path(0).endsWith(QStringLiteral("/functions/v1/process-conversation-ai")));
    EXPECT_EQ(body(0), (Json{{"voicemail_id", "vm-2"}}));
    reply = Json{{"error", "Processing is already running."}};
    try {
        await(repository.retryProcessing(QStringLiteral("vm-2")));
        ADD_FAILURE() << "an error reply must fail";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Processing is already running."));
    }
}

}  // namespace
