/*
 * Builds the surroundings a page needs to run in a test window. The constructor prepares the
 * window, theme, toast host and messenger link; a test then calls start() to create the provider
 * container, and after that mount() to place a page in the layout. Events are pumped after each
 * visible change so that checks see the settled result.
 */
#include "auth_screen_harness.h"

#include "core/notifications/toast_bar.h"
#include "core/notifications/toast_host.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/remembered_accounts.h"

#include <QApplication>

namespace zelmo::test {

AuthScreenHarness::AuthScreenHarness()
    : preferences(folder.filePath(QStringLiteral("prefs.ini"))),
      secureStorage(app),
      router({routing::Route{QStringLiteral("/"), [](const routing::RouteState&) -> QWidget* { return nullptr; }}}, {}),
      window(std::make_unique<QWidget>()) {
    engine::BinaryMessenger::link(app, platform);
    AppTheme::light().applyTo(*qApp);
    toasts = new ToastHost(window.get(), &clock);
    page = new QVBoxLayout(window.get());
    page->setContentsMargins(0, 0, 0, 0);
    window->resize(1000, 760);
    window->show();
    settle();
}

// The window goes first because its screens were built with a reference to the container and may
// still use it while being destroyed.
AuthScreenHarness::~AuthScreenHarness() {
    window.reset();
    container.reset();
}

void AuthScreenHarness::keepSecretsInMemory() {
    // The channel exists only after this call, so a test that wants another secure store simply
    // leaves it out. The handler captures `this` and reads `secrets` live, so a test can fill or
    // inspect the map at any time.
    m_memoryStore.emplace(platform, QStringLiteral("zelmo/secure_storage"));
    m_memoryStore->setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        const QString key = call.argument(QStringLiteral("key")).toString();
        if (call.method == QLatin1String("write")) {
            secrets.insert(key, call.argument(QStringLiteral("value")).toString());
        } else if (call.method == QLatin1String("delete")) {
            secrets.remove(key);
        } else if (secrets.contains(key)) {
            co_return QCborValue(secrets.value(key));
        }
        co_return QCborValue(QCborValue::Null);
    });
}

void AuthScreenHarness::start(std::vector<state::Override> overrides) {
    // Must run before mount(), which dereferences the container. The harness's own accounts store
    // is appended after the caller's overrides.
    overrides.push_back(state::overrideWithValue(rememberedAccountsStoreProvider,
                                                 std::make_shared<RememberedAccounts>(preferences, secureStorage)));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
}

void AuthScreenHarness::resize(int width, int height) {
    window->resize(width, height);
    settle();
}

std::optional<QString> AuthScreenHarness::toast() const {
    const auto bars = window->findChildren<ToastBar*>();
    // With several bars in the window, the last one found supplies the message.
    return bars.isEmpty() ? std::nullopt : std::optional(bars.last()->message());
}

void AuthScreenHarness::settle() {
    // Handling one event can post another, so a single pass may leave work queued; four passes
    // cover short chains without waiting on real time.
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace zelmo::test
