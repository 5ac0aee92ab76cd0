/*
 * Checks how a push message becomes a ringing call: whether its data names a call, which id it
 * gets, what the call screen shows, and what the background handler does with the whole message.
 * The cases are tables of JSON text run through one loop, each failure printing its own data. A
 * manual clock makes the time-based id predictable, and a recording platform stands in for the
 * native call screen. Push metadata lives in preferences shared by the whole program, so it is
 * cleared before each test.
 */
#include "core/push/call_push.h"
#include "core/push/push_background_handler.h"
#include "core/push/push_notification_service.h"
#include "core/push/push_platform.h"
#include "ringlane/telnyx_client.h"

#include "base/manual_clock.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace zelmo;

namespace {

// Push handling reads the data map as push messaging hands it over; the metadata it keeps goes to the
// user's preferences, here a folder of this program's own (the telephony client opens them once).
class PushHandlingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the folder lasts until the program ends: the telephony client keeps using the
        // preferences it opened first, even after this suite is done.
        static QTemporaryDir preferences;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    }
    void SetUp() override { ringlane::TelnyxClient::clearPushMetaData(); }

    static std::optional<Json> keptMetadata() { return QCoro::waitFor(ringlane::TelnyxClient::getPushData()); }

    // The milliseconds given here come back as text when a message offers no other id, as in
    // "1767225600123".
    ManualClock clock{QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC)};
};

// Keeps what would have gone to the native call screen, so a test can count the calls to
// initialize() and look at the calls shown. Both coroutines finish without suspending.
class RecordingPlatform final : public PushPlatform {
public:
    QCoro::Task<> initialize() override {
        ++initialized;
        co_return;
    }
    QCoro::Task<> showIncomingCall(NativeIncomingCall call) override {
        shown.push_back(std::move(call));
        co_return;
    }

    int initialized = 0;
    std::vector<NativeIncomingCall> shown;
};

TEST_F(PushHandlingTest, ACallIsNamedByItsTypeOrItsEventTypeOrTheSdkId) {
    // A null "type" counts as absent, so "event_type" decides, and "Call" shows that case does not
    // matter. A "voice_sdk_id" makes the message a call even when "type" says chat_message. A
    // number as "type" is no call and must not throw.
    const struct {
        const char* data;
        bool call;
    } cases[] = {
        {R"({"type": "INCOMING_CALL"})", true},
        {R"({"event_type": "call.initiated"})", true},
        {R"({"type": null, "event_type": "Call"})", true},
        {R"({"voice_sdk_id": "v-1"})", true},
        {R"({"type": "chat_message", "voice_sdk_id": "v-1"})", true},
        {R"({"type": "chat_message"})", false},
        {R"({"type": "message", "event_type": "call.initiated"})", false},  // "type" decides when it is there
        {R"({"type": 7})", false},
        {R"({})", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallPush::isCallPush(Json::parse(c.data)), c.call) << c.data;
    }
}

TEST_F(PushHandlingTest, TheCallIdFallsBackThroughTheIdsToTheMessageAndTheClock) {
    // The order is call_id, call_control_id, voice_sdk_id, message id, clock. A null entry is
    // passed over, so the second case gives "cc-1", while a number is turned into text, 42
    // becoming "42".
    const struct {
        const char* data;
        std::optional<QString> messageId;
        QString expected;
    } cases[] = {
        {R"({"call_id": "c-1", "call_control_id": "cc-1", "voice_sdk_id": "v-1"})", QStringLiteral("m-1"), QStringLiteral("c-1")},
        {R"({"call_id": null, "call_control_id": "cc-1", "voice_sdk_id": "v-1"})", QStringLiteral("m-1"), QStringLiteral("cc-1")},
        {R"({"voice_sdk_id": "v-1"})", QStringLiteral("m-1"), QStringLiteral("v-1")},
        {R"({"call_id": 42})", std::nullopt, QStringLiteral("42")},
        {R"({"call_id": ""})", QStringLiteral("m-1"), QString()},  // there, though empty
        {R"({"type": "call"})", QStringLiteral("m-1"), QStringLiteral("m-1")},
        {R"({"type": "call"})", std::nullopt, QStringLiteral("1767225600123")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallPush::callId(Json::parse(c.data), c.messageId, clock), c.expected) << c.data;
    }
}

TEST_F(PushHandlingTest, TheIncomingCallScreenTakesTheCallerFromTheDataOrSaysItIsUnknown) {
    const Json full = Json::parse(R"({"type": "call", "call_id": "c-9", "caller_name": "Ann Lee", "from_name": "A",
                                      "caller_number": "+12125550188", "from": "+1999", "metadata": "{}"})");
    // "caller_name" wins over "from_name" and "caller_number" over "from", because this message
    // carries both of each.
    const NativeIncomingCall named = CallPush::incomingCall({QStringLiteral("m-1"), full}, clock);
    EXPECT_EQ(named.id, QStringLiteral("c-9"));
    EXPECT_EQ(named.callerName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(named.handle, QStringLiteral("+12125550188"));
    // The whole data map travels with the call, including the keys that were not used for the
    // screen.
    EXPECT_EQ(named.extra, full);
    EXPECT_EQ(named.appName, QStringLiteral("Zelmo Call Center"));
    EXPECT_EQ(named.ringMs, 45000);
    EXPECT_FALSE(named.video);
    EXPECT_FALSE(named.accepted);
    EXPECT_EQ(named.missedCallSubtitle, QStringLiteral("Missed call"));
    EXPECT_EQ(named.android.backgroundColor, QStringLiteral("#0B4FD9"));
    EXPECT_EQ(named.ios.handleType, QStringLiteral("generic"));

    // Without the preferred keys, "from_name" and "caller_id_number" fill the same two fields.
    const NativeIncomingCall second = CallPush::incomingCall(
        {std::nullopt, Json::parse(R"({"voice_sdk_id": "v", "from_name": "Bo", "caller_id_number": "+1555"})")}, clock);
    EXPECT_EQ(second.callerName, QStringLiteral("Bo"));
    EXPECT_EQ(second.handle, QStringLiteral("+1555"));

    // Nothing about the caller and no id at all: the texts take their defaults and the id comes
    // from the clock.
    const NativeIncomingCall bare = CallPush::incomingCall({std::nullopt, Json::parse(R"({"type": "call"})")}, clock);
    EXPECT_EQ(bare.callerName, QStringLiteral("Incoming call"));
    EXPECT_EQ(bare.handle, QStringLiteral("Unknown number"));
    EXPECT_EQ(bare.id, QStringLiteral("1767225600123"));
}

TEST_F(PushHandlingTest, TheBackgroundHandlerRingsForCallsAndKeepsOnlyReadableMetadata) {
    const struct {
        const char* what;
        const char* data;
        bool rings;
        // What must be in the preferences afterwards. For the first case the stored object is the
        // parsed metadata plus "isAnswer" and "isDecline", both false; nullopt means nothing was
        // stored.
        std::optional<Json> kept;
    } cases[] = {
        {"call with metadata", R"({"type": "call", "metadata": "{\"call_id\": \"c-1\"}"})", true,
         Json::parse(R"({"call_id": "c-1", "isAnswer": false, "isDecline": false})")},
        {"metadata that is no text", R"({"type": "call", "metadata": {"call_id": "c-1"}})", true, std::nullopt},
        {"metadata text that is no object", R"({"type": "call", "metadata": "not json"})", true, std::nullopt},
        {"a chat message", R"({"type": "chat", "metadata": "{\"call_id\": \"c-1\"}"})", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // SetUp() runs once per test, not per case. Without this, the metadata kept by the first
        // case would still be there when the second expects none.
        ringlane::TelnyxClient::clearPushMetaData();
        RecordingPlatform platform;
        QCoro::waitFor(firebaseMessagingBackgroundHandler({QStringLiteral("m-1"), Json::parse(c.data)}, platform, clock));
        // The platform is initialized for the chat message too, although nothing rings and its
        // metadata, readable as it is, is not kept.
        EXPECT_EQ(platform.initialized, 1) << c.what;
        EXPECT_EQ(platform.shown.size(), c.rings ? 1u : 0u) << c.what;
        EXPECT_EQ(keptMetadata(), c.kept) << c.what;
    }
}

TEST_F(PushHandlingTest, TheDesktopServiceHasNoTokenNoPendingActionAndNothingToDeactivate) {
    // The service is one shared instance, so its state outlives this test.
    PushNotificationService& service = PushNotificationService::instance();
    QCoro::waitFor(service.init());
    EXPECT_FALSE(service.currentToken());
    EXPECT_FALSE(service.takePendingCallAction());
    // Without a token no backend is reached: there is none in this test, and it completes.
    QCoro::waitFor(service.deactivateCurrentToken());
    // Closing without a call id must complete as well.
    QCoro::waitFor(service.closeNativeCall(std::nullopt));
}

}  // namespace
