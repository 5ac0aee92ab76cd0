// User actions against a desk where users sign out and in while the actions still run: every request of
// an action carries the credentials of the user who started it, and its outcome reaches that user only.

#include "fake_transport.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/notifications/toast_host.h"
#include "core/utils/async/owner_gone.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/application/session_operations.h"
#include "features/auth/data/auth_repository.h"
#include "features/booking/application/booking_stage_jobs.h"
#include "features/leads/application/lead_sheet_import.h"
#include "features/leads/application/leads_screen_providers.h"
#include "features/payroll/application/payroll_jobs.h"
#include "features/softphone/application/call_outcome_save.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "features/sms/application/sms_send.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/signed_out_answers.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include "base/manual_clock.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QUrlQuery>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace zelmo;
using namespace std::chrono_literals;

namespace {

// Two people at one desk; each signs in with a token of their own.
struct Person {
    QString id;
    QString email;
    QString token;
};
const Person kAda{QStringLiteral("ada-id"), QStringLiteral("ada@zelmo.local"), QStringLiteral("token-of-ada")};
const Person kBea{QStringLiteral("bea-id"), QStringLiteral("bea@zelmo.local"), QStringLiteral("token-of-bea")};

// The requests of signing in and out, and of the session controller; all others are the actions'.
bool isSessionRequest(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    return path.startsWith(QLatin1String("/auth/")) || path == QLatin1String("/rest/v1/profiles") ||
           path == QLatin1String("/rest/v1/rpc/set_presence");
}

// The backend: signs the two people in and reads their profiles at once; every request of an action is
// held for `hold` on the clock and then refused with a server fault, so that each action has an outcome
// to report and is still running when the test signs out.
class DeskBackend final : public supabase::HttpTransport {
public:
    explicit DeskBackend(ManualClock& clock) : m_clock(clock) {}

    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override {
        sent.push_back(request);
        if (isSessionRequest(request)) {
            co_return answerSession(request);
        }
        if (hold.count() > 0) {
            co_await m_clock.sleep(hold);
        }
        if (!refuseActions) {
            co_return supabase::test::jsonReply(200, Json::array());
        }
        co_return supabase::test::jsonReply(500, {{"code", "XX000"}, {"message", "the disk is full"}});
    }

    // The tokens the actions' requests carried, in order.
    QStringList actionTokens() const {
        QStringList tokens;
        for (const supabase::HttpRequest& request : sent) {
            if (!isSessionRequest(request)) {
                tokens << QString::fromUtf8(supabase::test::headerOf(request, "Authorization")).remove(QStringLiteral("Bearer "));
            }
        }
        return tokens;
    }

    std::chrono::milliseconds hold{0};
    bool refuseActions = true;
    std::vector<supabase::HttpRequest> sent;

private:
    static supabase::HttpResponse answerSession(const supabase::HttpRequest& request) {
        const QString path = request.url.path();
        if (path == QLatin1String("/auth/v1/token")) {
            const Json body = Json::parse(request.body.toStdString());
            const Person& who = body["email"] == kBea.email.toStdString() ? kBea : kAda;
            return supabase::test::jsonReply(200, {{"access_token", who.token.toStdString()},
                                                   {"token_type", "bearer"},
                                                   {"expires_in", 36000},
                                                   {"expires_at", 4102444800},
                                                   {"refresh_token", ("refresh-" + who.id).toStdString()},
                                                   {"user", {{"id", who.id.toStdString()}, {"email", who.email.toStdString()}}}});
        }
        if (path == QLatin1String("/rest/v1/profiles") && request.method == "GET") {
            const QString id = QUrlQuery(request.url).queryItemValue(QStringLiteral("id")).remove(QStringLiteral("eq."));
            const Person& who = id == kBea.id ? kBea : kAda;
            return supabase::test::jsonReply(200, Json::array({{{"id", who.id.toStdString()},
                                                                {"full_name", who.email.toStdString()},
                                                                {"email", who.email.toStdString()},
                                                                {"role", "super_admin"},
                                                                {"presence", "offline"},
                                                                {"is_active", true}}}));
        }
        return supabase::test::jsonReply(path == QLatin1String("/auth/v1/logout") ? 204 : 200, Json::array());
    }

    ManualClock& m_clock;
};

// The session controller's own calls, without the live profile channel (there is no realtime here).
class DeskAuthRepository final : public AuthRepository {
public:
    using AuthRepository::AuthRepository;
    supabase::Subscription watchOwnProfile(const QString&, std::function<void()>) override { return {}; }
};

// One kind of action as its page starts it: the operation, awaited for the page's own UI.
struct Action {
    const char* name;
    QString what;  // as the stopped notice names it
    std::function<QCoro::Task<>(state::ProviderContainer&, QWidget* page, ManualClock&)> start;
};

CallDisposition callBack() {
    CallDisposition disposition;
    disposition.id = QStringLiteral("d-1");
    disposition.label = QStringLiteral("Call back");
    return disposition;
}

template <typename T>
QCoro::Task<> discarding(QCoro::Task<T> task) {
    co_await std::move(task);
}

const std::vector<Action> kActions{
    {"call outcome", QStringLiteral("Saving the call outcome"),
     [](state::ProviderContainer& container, QWidget* page, ManualClock&) {
         return startSessionJob<CallOutcomeSave>(
                    container, ActionReporter(page),
                    CallOutcomeSave::Outcome{.callLogId = QStringLiteral("call-1"),
                                             .disposition = callBack(),
                                             .callbackAt = QDateTime(QDate(2026, 3, 6), QTime(10, 0), Qt::UTC)})
             ->result();
     }},
    {"payroll move", QStringLiteral("Moving the payroll run"),
     [](state::ProviderContainer& container, QWidget* page, ManualClock&) {
         return startSessionJob<PayrollRunMove>(container, ActionReporter(page), QStringLiteral("run-1"), QStringLiteral("locked"))
             ->result();
     }},
    {"text message", QStringLiteral("Sending the message"),
     [](state::ProviderContainer& container, QWidget* page, ManualClock&) {
         return discarding(startSessionJob<SmsSend>(
                               container, ActionReporter(page),
                               SmsSend::Message{.to = QStringLiteral("+14155550100"), .body = QStringLiteral("Running late")})
                               ->result());
     }},
    {"lead import", QStringLiteral("Importing leads"),
     [](state::ProviderContainer& container, QWidget* page, ManualClock& clock) {
         // The rows take a moment to build: the page may go meanwhile.
         auto building = [](ManualClock& clock) -> QCoro::Task<std::vector<LeadImportRow>> {
             co_await clock.sleep(100ms);
             LeadImportRow row;
             row.phone = QStringLiteral("+14155550101");
             co_return std::vector<LeadImportRow>{row};
         };
         return discarding(startSessionJob<LeadSheetImport>(
                               container, ActionReporter(page), building(clock),
                               LeadSheetImport::Batch{.agentIds = {kAda.id},
                                                      .name = QStringLiteral("july"),
                                                      .columnMapping = {{QStringLiteral("phone"), 0}},
                                                      .fileName = QStringLiteral("july.csv")})
                               ->result());
     }},
    {"booking confirmation", QStringLiteral("Moving the booking to Confirmed"),
     [](state::ProviderContainer& container, QWidget* page, ManualClock&) {
         return discarding(startSessionJob<BookingMove>(container, ActionReporter(page), QStringLiteral("booking-1"),
                                                        BookingStatus::confirmed, std::nullopt)
                               ->result());
     }},
};

// When the user signs out, if at all: not before the action ends; with the action ending within the
// sign-out's wait; or with the action outlasting it.
enum class SignOut { never, actionEndsWithinTheWait, actionOutlastsTheWait };

struct Case {
    const Action* action;
    bool pageClosed;
    SignOut signOut;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.action->name;
    name += info.param.pageClosed ? "_page_closed" : "_page_open";
    switch (info.param.signOut) {
    case SignOut::never:
        name += "_still_signed_in";
        break;
    case SignOut::actionEndsWithinTheWait:
        name += "_signed_out_ends_within_the_wait";
        break;
    case SignOut::actionOutlastsTheWait:
        name += "_signed_out_outlasts_the_wait";
        break;
    }
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Action& action : kActions) {
        for (const bool pageClosed : {false, true}) {
            for (const SignOut signOut : {SignOut::never, SignOut::actionEndsWithinTheWait, SignOut::actionOutlastsTheWait}) {
                cases.push_back({&action, pageClosed, signOut});
            }
        }
    }
    return cases;
}

// A toast as someone saw it: who was signed in when it came up, and what it said.
struct SeenToast {
    QString seenBy;  // the user's id, or "nobody" between users
    QString message;
};

// The desk: the real session controller and backend client over DeskBackend, and a window with its toasts
// that, as the application's window does, gives each session an audience of its own.
class Desk : public ::testing::Test {
protected:
    Desk() : backend(std::make_shared<DeskBackend>(clock)) {
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
        client = std::make_unique<supabase::SupabaseClient>(
            QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
            supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = &clock, .transport = backend});
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(supabaseClientProvider, client.get()),
            state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(std::make_shared<DeskAuthRepository>(client.get()))),
            state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
            state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
            state::overrideWithValue(signedOutAnswersProvider, &answers),
            state::overrideWithValue(databaseRevisionProvider, 0),
        });
        window.resize(1280, 720);
        toasts = new ToastHost(&window, &clock);
        window.show();
        QObject::connect(container->read(sessionOperationsProvider).get(), &SessionOperations::finishing, toasts,
                         [this](int count) { toasts->show(ToastKind::info, SessionOperations::finishingNotice(count)); });
        m_session = container->listen(sessionControllerProvider, [this](const SessionState& session) {
            const std::optional<Profile> profile = session.profile();
            std::optional<QString> owner = profile ? std::optional(profile->id()) : std::nullopt;
            if (owner != m_owner) {
                m_owner = std::move(owner);
                toasts->endSession();
                container->endSession();
            }
        });
    }

    ~Desk() override {
        delete page;
        m_session.reset();
        pump();
    }

    void signIn(const Person& who) {
        zelmo::testing::await(container->notifier(sessionControllerProvider).signIn(who.email, QStringLiteral("secret")));
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return m_owner == who.id; }));
    }

    // Runs the event loop, noting each toast that comes up and who was signed in then.
    void pump() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const ToastBar* bar = toasts->current();
            if (bar && bar != m_lastToast) {
                m_lastToast = bar;
                seen.push_back({m_owner.value_or(QStringLiteral("nobody")), bar->message()});
            }
        }
    }

    void advance(std::chrono::milliseconds by) {
        for (auto step = 0ms; step < by; step += 100ms) {
            clock.advance(100ms);
            pump();
        }
    }

    // The failure toasts, by who saw them.
    std::vector<SeenToast> failuresSeen() const {
        std::vector<SeenToast> failures;
        for (const SeenToast& toast : seen) {
            if (!toast.message.startsWith(QLatin1String("Finishing"))) {
                failures.push_back(toast);
            }
        }
        return failures;
    }

    ManualClock clock;
    SignedOutAnswers answers;
    std::shared_ptr<DeskBackend> backend;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
    ToastHost* toasts = nullptr;
    QPointer<QWidget> page;
    std::vector<SeenToast> seen;

private:
    state::ProviderSubscription m_session;
    std::optional<QString> m_owner;
    const ToastBar* m_lastToast = nullptr;
};

class SessionActions : public Desk, public ::testing::WithParamInterface<Case> {};

// The page awaits the action for its own UI and shows a failure itself while it lives, as pages do.
QCoro::Task<> awaitOnPage(QWidget* page, QCoro::Task<> action) {
    try {
        co_await whileAlive(page, std::move(action));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(page, std::current_exception());
    }
}

TEST_P(SessionActions, CarryTheirUsersCredentialsAndTellThatUserAlone) {
    const Case& c = GetParam();
    signIn(kAda);
    page = new QWidget(&window);
    backend->hold = c.signOut == SignOut::actionOutlastsTheWait ? SessionOperations::kGrace * 2 : SessionOperations::kGrace / 2;
    backend->sent.clear();
    QCoro::Task<> running = awaitOnPage(page, c.action->start(*container, page, clock));
    pump();
    EXPECT_EQ(container->read(sessionOperationsProvider)->running(), 1);
    if (c.pageClosed) {
        delete page;
        pump();
    }

    std::optional<QCoro::Task<>> signingOut;
    if (c.signOut != SignOut::never) {
        signingOut.emplace(container->notifier(sessionControllerProvider).signOut());
        pump();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().message, QStringLiteral("Finishing 1 action…"));
        EXPECT_EQ(seen.front().seenBy, kAda.id);
    }
    advance(SessionOperations::kGrace + 100ms);
    const std::optional<QString> signInPageSays = container->read(sessionControllerProvider).message();
    if (c.signOut != SignOut::never) {
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return container->read(sessionControllerProvider).isSignedOut(); }));
        signIn(kBea);
        advance(SessionOperations::kGrace * 2);  // whatever of Ada's action was still under way comes back now
    }
    EXPECT_EQ(container->read(sessionOperationsProvider)->running(), 0);

    // Credentials: Ada's on every request of her action, and at least its first one went out.
    const QStringList tokens = backend->actionTokens();
    ASSERT_FALSE(tokens.isEmpty());
    EXPECT_EQ(tokens.count(kAda.token), tokens.size()) << tokens.join(u", ").toStdString();

    // Outcome: Ada sees the failure whenever the action ended in her session, from the page or, once that
    // has gone, from the window, and the sign-in page names it again if she had signed out meanwhile; an
    // action that outlasted the wait was stopped, which the sign-in page says, and Bea sees nothing of it.
    const std::vector<SeenToast> failures = failuresSeen();
    switch (c.signOut) {
    case SignOut::never:
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures.front().seenBy, kAda.id) << failures.front().message.toStdString();
        break;
    case SignOut::actionEndsWithinTheWait:
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures.front().seenBy, kAda.id) << failures.front().message.toStdString();
        EXPECT_EQ(signInPageSays, QStringLiteral("1 action failed: ") + c.action->what + u'.');
        break;
    case SignOut::actionOutlastsTheWait:
        EXPECT_TRUE(failures.empty()) << failures.front().seenBy.toStdString() << ": " << failures.front().message.toStdString();
        EXPECT_EQ(signInPageSays, QStringLiteral("1 action did not finish and was stopped: ") + c.action->what + u'.');
        break;
    }
}

// A callback set with a call's outcome is on the lists of due callbacks (the dashboard's, the dock's) at
// once, not at the next sign-in; the leads page shows the lead the outcome moved.
TEST_F(Desk, ACallbackSetWithTheOutcomeIsDueAtOnceAndTheLeadsReadAgain) {
    signIn(kAda);
    backend->refuseActions = false;
    const auto reads = [this](const char* table) {
        return std::count_if(backend->sent.begin(), backend->sent.end(), [table](const supabase::HttpRequest& request) {
            return request.method == "GET" && request.url.path() == QLatin1String("/rest/v1/") + QLatin1String(table);
        });
    };
    const state::ProviderSubscription shown =
        container->listen(dueCallbacksProvider, [](const state::AsyncValue<std::vector<DueCallback>>&) {});
    const state::ProviderSubscription leads =
        container->listen(detail::leadsProvider, [](const state::AsyncValue<std::vector<Lead>>&) {});
    pump();
    ASSERT_EQ(reads("callbacks"), 1);
    ASSERT_EQ(reads("leads"), 1);
    zelmo::testing::await(startSessionJob<CallOutcomeSave>(
                              *container, ActionReporter(&window),
                              CallOutcomeSave::Outcome{.callLogId = QStringLiteral("call-1"), .disposition = callBack(),
                                                       .callbackAt = QDateTime(QDate(2026, 3, 6), QTime(10, 0), Qt::UTC)})
                              ->result());
    pump();
    EXPECT_EQ(reads("callbacks"), 2);
    EXPECT_EQ(reads("leads"), 2);
}

INSTANTIATE_TEST_SUITE_P(ActionsPagesAndSignOuts, SessionActions, ::testing::ValuesIn(allCases()), nameOf);

}  // namespace
