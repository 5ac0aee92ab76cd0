// Whole-stack flows around the call itself: a second caller while busy, short-lived tokens, a
// provider that refuses hang-ups, a realtime feed that is cut, and dialling from a list row.
#include "realtime_cut_proxy.h"
#include "softphone_with_audio.h"

#include "features/softphone/application/call_tone_player.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/active_call_panel.h"
#include "features/softphone/presentation/widgets/fading_picture.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "routing/router.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;
using zelmo::testing::SoftphoneWithAudio;

namespace {

const QString kAdaAnswers = QStringLiteral("+12125550101");
const char* const kCarlCaller = "+12125550108";

// The agent's answered call to Ada Answers, with what the stand-in knows of it.
struct AnsweredCall {
    ActiveCall call;
    QString callLogId;
    QString standInCallId;
    QString callControlId;
};

class SoftphoneFlows : public SoftphoneWithAudio {
protected:
    AnsweredCall callAda() {
        await(phone->controller().dial(kAdaAnswers));
        const ActiveCall placed = *phone->state().call();
        EXPECT_TRUE(callIsActive()) << "the far end did not answer";
        const Json standIn = phone->standInCallOf(placed.clientCallId());
        return {placed, placed.callLogId().value_or(QString()), QString::fromStdString(standIn.value("callID", std::string())),
                QString::fromStdString(standIn.value("call_control_id", std::string()))};
    }
    // The agent's call log of the stand-in's call with this call-control id ("" until there is one).
    QString callLogOf(const QString& callControlId) {
        const Json row = await(phone->backend->from(QStringLiteral("call_logs"))
                                   .select(QStringLiteral("id"))
                                   .eq(QStringLiteral("telnyx_call_control_id"), callControlId)
                                   .maybeSingle());
        return row.is_object() ? QString::fromStdString(row.value("id", std::string())) : QString();
    }
    // The provider requests to `path` the stand-in answered with `status`.
    int providerRequests(const QString& path, int status) {
        const Json requests = phone->control("GET", QStringLiteral("/state")).value("provider", Json::object()).value("requests", Json::array());
        return static_cast<int>(std::ranges::count_if(requests, [&](const Json& request) {
            return request.value("path", std::string()) == path.toStdString() && request.value("status", 0) == status;
        }));
    }
    int logins() { return phone->control("GET", QStringLiteral("/state")).value("logins", 0); }
};

TEST_F(SoftphoneFlows, ASecondCallerWhileOnACallGoesToVoicemailUnheard) {
    const AnsweredCall first = callAda();
    const QString second = ringAgent(kCarlCaller, false, false);
    EXPECT_TRUE(pumpUntil([&] { return standInCall(second).value("voicemail", false); }, 10000)) << "the second caller is not in voicemail";
    const QString controlId = QString::fromStdString(standInCall(second).value("call_control_id", std::string()));
    QString secondLog;
    ASSERT_TRUE(pumpUntil([&] { return !(secondLog = callLogOf(controlId)).isEmpty(); }, 5000));
    EXPECT_TRUE(statusBecomes(secondLog, "voicemail")) << status(secondLog).toStdString();

    // Nothing rang or showed, and the call in progress goes on with its audio.
    EXPECT_FALSE(phone->state().incoming());
    EXPECT_EQ(tones->playsOf(QString::fromLatin1(CallTonePlayer::kRingTone)), 0);
    ASSERT_TRUE(phone->state().hasCall());
    EXPECT_EQ(phone->state().call()->clientCallId(), first.call.clientCallId());
    EXPECT_EQ(status(first.callLogId), QStringLiteral("answered"));
    EXPECT_TRUE(agentHearsFarEnd()) << "the first call lost its audio";

    await(phone->controller().hangup());
    EXPECT_TRUE(statusBecomes(first.callLogId, "completed")) << status(first.callLogId).toStdString();
}

// Signed in on tokens the provider mints for 122 s: the gateway passes on 121 or 122 s (a second
// may turn while it mints), so the renewal is due 120 s before the token expires: in a second or two.
class SoftphoneOnShortTokens : public SoftphoneFlows {
protected:
    void beforeSignIn() override { ASSERT_EQ(provider("PATCH", QStringLiteral("/provider/account"), {{"token_ttl_seconds", 122}}), 200); }
    void TearDown() override {
        provider("PATCH", QStringLiteral("/provider/account"), {{"token_ttl_seconds", nullptr}});
        SoftphoneFlows::TearDown();
    }
};

TEST_F(SoftphoneOnShortTokens, ATokenTwoMinutesFromExpiryBringsANewLoginAndReadyAgain) {
    ASSERT_TRUE(phone->state().tokenExpiresAt());
    const qint64 dueInMs = QDateTime::currentDateTime().msecsTo(phone->state().tokenExpiresAt()->addSecs(-120));
    EXPECT_LE(dueInMs, 2000);
    const int before = logins();
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(pumpUntil([&] { return logins() > before; }, 5000)) << "no new login";
    EXPECT_GE(waited.elapsed(), dueInMs - 100) << "renewed before it was due";
    EXPECT_LE(waited.elapsed(), dueInMs + 1500);
    EXPECT_TRUE(pumpUntil([&] { return phone->state().status() == SoftphoneStatus::registered; }, 5000))
        << phone->state().status().label().toStdString();
}

// The provider refuses hang-ups of this call while the softphone's own bye is lost with its socket
// (the agent hangs up as the socket drops): the softphone tries "hangup-call" three times (0, 1 and
// 3 s), leaves the row open, and the provider's hangup event closes it when the far end hangs up.
TEST_F(SoftphoneFlows, FailingProviderHangUpsLeaveTheRowToTheProvidersHangupEvent) {
    const AnsweredCall call = callAda();
    const QString path = QStringLiteral("/v2/calls/%1/actions/hangup").arg(call.callControlId);
    ASSERT_EQ(provider("POST", QStringLiteral("/provider/failures"), {{"path", path.toStdString()}, {"count", 3}, {"status", 500}}) / 100, 2);

    phone->control("POST", QStringLiteral("/drop"));
    // A lost socket alone no longer ends a call: the client reconnects and the call goes on.
    ASSERT_TRUE(pumpUntil([&] { return phone->state().status() != SoftphoneStatus::registered; }, 5000));
    await(phone->controller().hangup());
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the lost call was not finished";
    EXPECT_TRUE(pumpUntil([&] { return providerRequests(path, 500) == 3; }, 8000)) << providerRequests(path, 500);
    pumpUntil([] { return false; }, 1500);
    EXPECT_EQ(providerRequests(path, 500), 3) << "more than three attempts";
    EXPECT_EQ(status(call.callLogId), QStringLiteral("answered")) << "the row changed without the provider";

    phone->control("POST", QStringLiteral("/hangup/") + call.standInCallId);
    EXPECT_TRUE(statusBecomes(call.callLogId, "completed")) << status(call.callLogId).toStdString();
    EXPECT_TRUE(presenceBecomes("available"));
}

class SoftphoneBehindProxy : public SoftphoneFlows {
protected:
    zelmo::testing::StackSoftphone::Stack stackForApp(zelmo::testing::StackSoftphone::Stack stack) override {
        proxy = std::make_unique<zelmo::testing::RealtimeCutProxy>(QUrl(stack.backendUrl));
        stack.backendUrl = proxy->url();
        return stack;
    }
    std::unique_ptr<zelmo::testing::RealtimeCutProxy> proxy;
};

// The realtime feed is cut during the call; the provider's hangup event reaches the backend but no
// bye reaches the softphone. The status poll (every second) still ends the call.
TEST_F(SoftphoneBehindProxy, WithRealtimeCutThePollEndsTheCall) {
    const AnsweredCall call = callAda();
    proxy->cut();
    ASSERT_TRUE(pumpUntil([&] { return proxy->refused() > 0; }, 5000)) << "the realtime socket did not try again";

    Json payload;
    for (const Json& event : phone->control("GET", QStringLiteral("/state")).value("events", Json::array())) {
        if (event.value("callID", std::string()) == call.standInCallId.toStdString()) {
            payload = event.value("payload", Json::object());
        }
    }
    ASSERT_TRUE(payload.is_object());
    payload["state"] = "hangup";
    payload["hangup_cause"] = "normal_clearing";
    payload["end_time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    ASSERT_EQ(provider("POST", QStringLiteral("/provider/events"),
                       {{"channel", "voice"}, {"event_type", "call.hangup"}, {"payload", payload}}) / 100, 2);
    EXPECT_TRUE(statusBecomes(call.callLogId, "completed")) << status(call.callLogId).toStdString();
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 2500)) << "the call outlived its closed row";
    EXPECT_TRUE(pumpUntil([&] { return standInCall(call.standInCallId).value("ended", false); }, 5000))
        << "the softphone did not end the call at the provider";
}

TEST_F(SoftphoneFlows, AQuickCallButtonDialsAndOpensTheCallingPage) {
    const auto page = [](const char* path) {
        return routing::Route{QString::fromLatin1(path), [](const routing::RouteState&) -> QWidget* { return nullptr; }};
    };
    routing::Router router({page("/"), page("/calling")}, {});
    QWidget window;
    auto* button = new QuickCallButton(*phone->container, router, kAdaAnswers, false, QStringLiteral("Call Ada Answers"), &window);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return button->isReady(); }, 5000));

    button->click();
    EXPECT_TRUE(pumpUntil([&] { return router.currentLocation().text() == QLatin1String("/calling"); }, 10000))
        << router.currentLocation().text().toStdString();
    ASSERT_TRUE(phone->state().call());
    EXPECT_EQ(phone->state().call()->contactName(), QStringLiteral("Ada Answers"));
    EXPECT_TRUE(tonePlays(CallTonePlayer::kRingback));
    const QString clientCallId = phone->state().call()->clientCallId();
    EXPECT_TRUE(pumpUntil([&] { return !phone->standInCallOf(clientCallId).empty(); }, 5000)) << "no call at the provider";
    EXPECT_TRUE(pumpUntil([&] { return !button->isReady(); }, 2000)) << "a second call could be started from the row";
}

// One call, one panel, as an agent sees it: at 1280×720 a call dialled from the dock's own dial pad
// shows a single call panel in the corner while it rings and once it is live; nothing of an earlier
// look (a picture fading out) stays on screen.
TEST_F(SoftphoneFlows, ACallFromTheDockDialPadShowsOneCallPanel) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* overlay = new SoftphoneOverlay(*phone->container, new QWidget, &window);
    layout->addWidget(overlay);
    window.resize(1280, 720);
    window.show();
    phone->container->notifier(dialpadOpenProvider).set(true);
    ASSERT_TRUE(pumpUntil([&] { return overlay->dialpad() != nullptr; }, 2000));
    overlay->dialpad()->input()->setText(QStringLiteral("2125550101"));
    overlay->dialpad()->callButton()->click();

    const auto shown = [&]<class W>(W*) {
        int count = 0;
        for (const W* widget : window.findChildren<W*>()) {
            count += widget->isVisibleTo(&window) ? 1 : 0;
        }
        return count;
    };
    int mostPanels = 0;
    bool sawRinging = false;
    const auto watch = [&](int ms) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms) {
            pumpUntil([] { return false; }, 20);
            mostPanels = std::max(mostPanels, shown(static_cast<detail::ActiveCallPanel*>(nullptr)));
            sawRinging = sawRinging || (phone->state().call() && phone->state().call()->state() != ringlane::CallState::active);
        }
    };
    ASSERT_TRUE(pumpUntil([&] { return phone->state().hasCall(); }, 10000));
    watch(300);
    ASSERT_TRUE(callIsActive());
    watch(1500);
    EXPECT_TRUE(sawRinging);
    EXPECT_EQ(mostPanels, 1);
    EXPECT_EQ(shown(static_cast<detail::ActiveCallPanel*>(nullptr)), 1);
    EXPECT_EQ(shown(static_cast<detail::FadingPicture*>(nullptr)), 0) << "a picture of an earlier look stays on screen";
    EXPECT_FALSE(phone->container->read(dialpadOpenProvider));
    await(phone->controller().hangup());
}

}  // namespace
