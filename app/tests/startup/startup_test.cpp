/*
 * Tests start-up without a real backend: the login page after a normal start, the splash while
 * storage is slow, retries after a failure, refused addresses, the language and the remembered
 * theme. The fixture's `backend()` stands in for the real set-up and shares two counters with the
 * tests, which decide how many attempts fail and show how many were made. `start()` runs the entry
 * routine to its end, after which the tests inspect the widget that the fake engine received.
 */
#include "fake_engine.h"

#include "core/notifications/toast_host.h"
#include "core/theme/theme_mode_controller.h"
#include "main/app_config.h"
#include "main/backend_error_page.h"
#include "main/backend_setup.h"
#include "main/entry_routine.h"
#include "main/marlinvox_app.h"
#include "platform/preferences_store.h"

#include "base/manual_clock.h"
#include "engine/method_channel.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "testing/event_loop.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace zelmo;

namespace {

const QString kThemeKey = QString::fromLatin1(ThemeController::kPreferenceKey);
const AppConfig kConfig(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("sb_publishable_test"));

// Start-up with a backend client that keeps its session in memory, so nothing stored decides the
// outcome and starting needs no network.
class StartupTest : public ::testing::Test {
protected:
    // Style sheet and palette belong to the whole process, so the dark theme set by one test would
    // otherwise carry over into the next.
    void TearDown() override {
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }

    BackendSetup backend() {
        return {[this](QUrl url, QString key) -> QCoro::Task<> {
                    // Counted before the possible failure, so failed attempts are included. With
                    // `failingAttempts` at 2, attempts 1 and 2 throw and the third creates the
                    // client.
                    ++attempts;
                    if (attempts <= failingAttempts) {
                        throw std::runtime_error("Could not reach the backend");
                    }
                    supabase::ClientOptions options;
                    options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
                    client = std::make_unique<supabase::SupabaseClient>(url, key, options);
                    co_return;
                },
                [this] { return client.get(); }};
    }

    // Returns once a root widget has been handed over. The session may still be settling then, so
    // tests that look at the location pump the event loop first.
    void start(const AppConfig& config = kConfig) { QCoro::waitFor(EntryRoutine::run(engine.context, config, backend())); }

    static QString location(const MarlinVoxApp& app) { return app.router().currentLocation().text(); }

    int attempts = 0;
    int failingAttempts = 0;
    // Declared before `engine` so that it is destroyed later, after the window that uses it.
    std::unique_ptr<supabase::SupabaseClient> client;
    test::FakeEngine engine;
};

TEST_F(StartupTest, ConfiguredBuildShowsTheApplicationAndTheSessionSettlesOnTheLoginPage) {
    start();

    auto* app = engine.rootAs<MarlinVoxApp>();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Zelmo Call Center"));
    ASSERT_NE(app->toastHost(), nullptr);
    // A page inside the router must find the window's own toast host, or its messages would have
    // nowhere to appear.
    EXPECT_EQ(ToastHost::of(app->findChild<routing::RouterView*>()->page()), app->toastHost());
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location(*app) == QStringLiteral("/login"); }))
        << location(*app).toStdString();
    // The preferences start out empty, so this is the default theme.
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::light().colors().background);
}

// A keyring that starts on demand, or a locked one waiting out its time-out, takes seconds to answer:
// the window shows the splash meanwhile, and the session settles once the stored one has been read.
TEST_F(StartupTest, TheSplashShowsWhileSecureStorageHasNotAnswered) {
    engine::BinaryMessenger platform;
    // Joins the application's messenger to a second one that plays the platform side, where the
    // handler below answers storage calls.
    engine::BinaryMessenger::link(engine.messenger, platform);
    ManualClock keyring;
    QStringList asked;
    engine::MethodChannel storage(platform, QStringLiteral("zelmo/secure_storage"));
    storage.setMethodCallHandler([&](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        asked << call.method;
        // Waits on the manual clock, so the answer stays pending until the test advances it and no
        // real second passes.
        co_await keyring.sleep(1s);
        co_return QCborValue(QCborValue::Null);  // nothing stored
    });

    // Without the `backend()` argument the client uses the stored session, which is what sends the
    // read to secure storage.
    QCoro::waitFor(EntryRoutine::run(engine.context, kConfig));  // the process-wide backend client

    auto* app = engine.rootAs<MarlinVoxApp>();
    ASSERT_NE(app, nullptr) << "the window waits for secure storage";
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList({"read"}));
    // The read has been requested but not answered, so the router must not have decided on a page
    // yet.
    EXPECT_EQ(location(*app), QStringLiteral("/splash"));
    keyring.advance(1s);
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location(*app) == QStringLiteral("/login"); }))
        << location(*app).toStdString();
}

TEST_F(StartupTest, BackendFailureShowsTheReasonAndTryAgainStartsOver) {
    failingAttempts = 2;
    start();

    // After failure 1 the click leads to attempt 2, and after failure 2 to attempt 3, which
    // succeeds. The page is looked up again in each round, since a new root widget replaces and
    // deletes the old one.
    for (int failed = 1; failed <= failingAttempts; ++failed) {
        auto* page = engine.rootAs<BackendErrorPage>();
        ASSERT_NE(page, nullptr) << "after attempt " << failed;
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("reason"))->text(), QStringLiteral("Could not reach the backend"));
        EXPECT_EQ(attempts, failed);
        page->retryButton()->click();
        ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return attempts == failed + 1; }));
    }
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return engine.rootAs<MarlinVoxApp>() != nullptr; }));
}

TEST_F(StartupTest, AnAddressThatIsNoWebAddressNeverReachesTheBackend) {
    // In order: no scheme, a scheme other than http(s), no host, and a space in the host name.
    for (const char* url : {"backend.example.com", "ftp://backend.example.com", "https://", "http://exa mple.com"}) {
        // The key contains the word "secret" so that the check below can tell if any of it ends up
        // in the message.
        start(AppConfig(QString::fromLatin1(url), QStringLiteral("sb_publishable_secret")));
        auto* page = engine.rootAs<BackendErrorPage>();
        ASSERT_NE(page, nullptr) << url;
        const QString reason = page->findChild<QLabel*>(QStringLiteral("reason"))->text();
        EXPECT_TRUE(reason.startsWith(QStringLiteral("ZELMO_SUPABASE_URL is not an http(s) address"))) << url;
        EXPECT_FALSE(reason.contains(QStringLiteral("secret"))) << "the key must never be shown";
    }
    EXPECT_EQ(attempts, 0);
}

TEST_F(StartupTest, EveryStartSpeaksUsEnglishWhateverTheMachinesLanguage) {
    // The two configurations take different paths, one to the application and one to the setup
    // page, and both must set the language.
    for (const AppConfig& config : {kConfig, AppConfig(QString(), QString())}) {
        // Set again for each start, because the previous one has already changed the default to US
        // English.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        start(config);
        EXPECT_EQ(QLocale().name(), QStringLiteral("en_US")) << config.isConfigured();
        EXPECT_EQ(QWidget().locale().name(), QStringLiteral("en_US")) << "built-in editors and calendars follow it";
    }
}

TEST_F(StartupTest, ThemeModeIsRememberedAndAppliedAtTheNextStart) {
    {
        state::ProviderContainer container;
        EXPECT_EQ(container.read(themeModeProvider), ThemeMode::Light);
        container.notifier(themeModeProvider).toggle();
        EXPECT_EQ(container.read(themeModeProvider), ThemeMode::Dark);
    }
    EXPECT_EQ(PreferencesStore().string(kThemeKey), QStringLiteral("dark"));

    start();
    ASSERT_NE(engine.rootAs<MarlinVoxApp>(), nullptr);
    EXPECT_EQ(qApp->palette().color(QPalette::Window), AppTheme::dark().colors().background);

    // A new container has no state of its own and must read the mode from the preferences again.
    state::ProviderContainer restarted;
    EXPECT_EQ(restarted.read(themeModeProvider), ThemeMode::Dark);
    restarted.notifier(themeModeProvider).set(ThemeMode::System);
    EXPECT_EQ(PreferencesStore().string(kThemeKey), QStringLiteral("system"));
}

}  // namespace
