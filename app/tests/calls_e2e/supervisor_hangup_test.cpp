// An admin watching the live-calls board ends an agent's inbound call: the card shows the answered
// call, "End call" goes through the gateway's hang-up to the provider stand-in, which sends the
// softphone a bye; the softphone ends, the call log closes and the card goes.
#include "../softphone_media/softphone_with_audio.h"

#include "features/auth/application/session_controller.h"
#include "features/calls/presentation/active_call_card.h"
#include "features/calls/presentation/active_calls_board.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/shell/confirm_dialog.h"

#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

namespace {

// Puts two users in one process: the agent's softphone from the base fixture, and an admin with a
// separate client, provider container and board window. Actions on the admin's side can reach the
// agent only through the backend.
class SupervisorEndsCall : public zelmo::testing::SoftphoneWithAudio {
protected:
    void SetUp() override {
        SoftphoneWithAudio::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before using what the base should have prepared.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        adminBackend = newClient();
        // The override holds a bare pointer; adminBackend keeps the ownership and has to outlive
        // the container.
        admin = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, adminBackend.get())});
        const zelmo::testing::Account account = this->account(QStringLiteral("admin"));
        await(admin->notifier(sessionControllerProvider).signIn(account.email, account.password));
        // The screen is built only after the session reads as active, with up to 10 seconds
        // allowed for it.
        ASSERT_TRUE(pumpUntil([&] { return admin->read(sessionControllerProvider).isActive(); }, 10000));
        // The routes lead to blank widgets, because the screen under test is placed in the window
        // directly and needs the router only as an argument.
        auto page = [](const QString& path) {
            return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
        };
        router = std::make_unique<routing::Router>(
            std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/active-calls"))},
            routing::RouterOptions{.initialLocation = QStringLiteral("/active-calls")});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        screen = new ActiveCallsScreen(*admin, *router, window.get());
        layout->addWidget(screen);
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override {
        // The window goes first, and its child screen with it, because the screen was built on
        // references to the container and router. After an early return from SetUp these pointers
        // are null and the resets do nothing.
        window.reset();
        admin.reset();
        SoftphoneWithAudio::TearDown();
    }

    // Searches the board afresh on each call and gives null when the call isn't there, so a test
    // can poll for a card to appear or to go.
    ActiveCallCard* card(const QString& callLogId) const {
        for (ActiveCallCard* card : screen->board()->cards()) {
            if (card->call().id == callLogId) {
                return card;
            }
        }
        return nullptr;
    }
    // The stand-in answered a provider request to `path` with `status`.
    bool providerAnswered(const std::string& path, int status) {
        for (const Json& request : phone->control("GET", QStringLiteral("/state")).value("provider", Json::object()).value("requests", Json::array())) {
            if (request.value("path", std::string()) == path && request.value("status", 0) == status) {
                return true;
            }
        }
        return false;
    }
    // A null card or one without a pill gives an empty text, which lets a poll start before the
    // card exists.
    static QString pillText(const ActiveCallCard* card) {
        const AppPill* pill = card ? card->findChild<AppPill*>() : nullptr;
        return pill ? pill->label() : QString();
    }

    std::unique_ptr<supabase::SupabaseClient> adminBackend;
    std::unique_ptr<state::ProviderContainer> admin;
    std::unique_ptr<routing::Router> router;
    std::unique_ptr<QWidget> window;
    ActiveCallsScreen* screen = nullptr;
};

TEST_F(SupervisorEndsCall, EndCallOnTheBoardHangsUpTheAgentsAnsweredCall) {
    const QString standInCallId = ringAgent("+12125550108", true);
    // The log id is taken while the call is still incoming, before accepting it.
    const QString callLogId = phone->state().incoming() ? phone->state().incoming()->callLogId : QString();
    ASSERT_FALSE(callLogId.isEmpty());
    await(phone->controller().acceptIncoming());
    ASSERT_TRUE(callIsActive()) << "the accepted call did not come up";
    // The call log has to read as answered before the board is checked, which separates a backend
    // failure from a board failure.
    ASSERT_TRUE(statusBecomes(callLogId, "answered")) << status(callLogId).toStdString();

    ASSERT_TRUE(pumpUntil([&] { return pillText(card(callLogId)) == QLatin1String("On call"); }, 10000))
        << "the answered call is not on the admin's board";
    QPushButton* end = card(callLogId)->endButton();
    ASSERT_TRUE(end->isVisible()) << "admins can end calls";
    end->click();
    ConfirmDialog* confirm = nullptr;
    // The dialog is looked up on every pass and kept in confirm, so the pointer is set once the
    // wait succeeds.
    ASSERT_TRUE(pumpUntil([&] { return (confirm = window->findChild<ConfirmDialog*>()) != nullptr && confirm->isVisible(); }, 5000));
    confirm->actionButton()->click();

    // The test never hangs up on the softphone itself, so its call can only end from the other
    // side.
    EXPECT_TRUE(pumpUntil([&] { return !phone->state().hasCall(); }, 10000)) << "the stand-in's bye did not end the softphone's call";
    // The provider addresses the call by its control id, not the log id: an id of "abc" gives
    // "/v2/calls/abc/actions/hangup".
    const std::string hangupPath = "/v2/calls/" + standInCall(standInCallId).value("call_control_id", std::string()) + "/actions/hangup";
    EXPECT_TRUE(pumpUntil([&] { return providerAnswered(hangupPath, 200); }, 5000)) << "the provider was not asked to hang up " << hangupPath;
    EXPECT_TRUE(statusBecomes(callLogId, "completed")) << status(callLogId).toStdString();
    EXPECT_TRUE(pumpUntil([&] { return card(callLogId) == nullptr; }, 10000)) << "the ended call stays on the board";
    // Once the call is over the agent has to be reachable again, not left as busy.
    EXPECT_TRUE(presenceBecomes("available"));
}

}  // namespace
