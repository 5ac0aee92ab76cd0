/*
 * Takes a configured build from the waiting page to the running application. start() awaits the
 * backend, then the push service, and last builds the provider container and swaps in the
 * application's root widget. A backend failure ends that run at the error page, whose retry signal
 * calls start() again from the top. The waits in start() go through whileAlive(), because this
 * object can be destroyed while one is pending.
 */
#include "main/app_startup.h"

#include "core/data/session_link_listener.h"
#include "core/push/push_notification_service.h"
#include "core/utils/async/while_alive.h"
#include "engine/app_context.h"
#include "features/auth/data/remembered_accounts.h"
#include "main/backend_error_page.h"
#include "main/marlinvox_app.h"
#include "main/starting_page.h"
#include "platform/audio_player_client.h"
#include "shared/providers/assets_folder_provider.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/connectivity_client_provider.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/preferences_store_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/url_launcher_provider.h"
#include "shared/providers/webrtc_client_provider.h"
#include "shell/app_close_request.h"

#include "state/provider_container.h"

#include <QDir>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmo {

// The context's lifetime object becomes the parent and so deletes this one; the caller does not.
AppStartup::AppStartup(engine::AppContext& context, AppConfig config, BackendSetup backend)
    : QObject(context.lifetime()),
      m_context(context),
      m_config(std::move(config)),
      m_backend(std::move(backend)),
      m_secrets(context.messenger()),
      m_webRtc(context.messenger()),
      m_connectivity(context.messenger()),
      m_fileSaver(context.messenger()),
      m_urlLauncher(context.messenger()) {}

// Defined here because the header only forward-declares ProviderContainer, and unique_ptr needs
// the complete type to delete it.
AppStartup::~AppStartup() = default;

QCoro::Task<> AppStartup::start() {
    m_context.setRootWidget(new StartingPage);
    std::optional<QString> failure;
    try {
        QCoro::Task<> initializing = initializeBackend();
        co_await whileAlive(this, std::move(initializing));
    } catch (const OwnerGone&) {
        // The object is gone, so its members must not be touched: the exception leaves the
        // coroutine instead of becoming an error page.
        throw;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        showBackendError(*failure);
        co_return;
    }
    // Links that open the application may carry a sign-in; the outcome arrives as an auth event.
    (new SessionLinkListener(m_context.messenger(), m_backend.client()->auth(), this))->start();
    // Awaited before the container exists, so the application's widgets are built only after this
    // step has finished.
    QCoro::Task<> push = PushNotificationService::instance().init();
    co_await whileAlive(this, std::move(push));
    auto rememberedAccounts = std::make_shared<RememberedAccounts>(m_preferences, m_secrets);
    std::vector<state::Override> overrides{
        state::overrideWithValue(supabaseClientProvider, m_backend.client()),
        state::overrideWithValue(rememberedAccountsStoreProvider, std::move(rememberedAccounts)),
        state::overrideWithValue(appCloseRequestProvider,
                                 std::function<void()>([&context = m_context] { context.requestClose(); })),
        state::overrideWithValue(webRtcClientProvider, &m_webRtc),
        state::overrideWithValue(connectivityClientProvider, &m_connectivity),
        state::overrideWithValue(fileSaverProvider, &m_fileSaver),
        state::overrideWithValue(urlLauncherProvider, &m_urlLauncher),
        state::overrideWithValue(preferencesStoreProvider, &m_preferences),
        state::overrideWithValue(audioPlayerFactoryProvider, AudioPlayerFactory([&messenger = m_context.messenger()] {
                                     return std::make_unique<AudioPlayerClient>(messenger);
                                 })),
        state::overrideWithValue(assetsFolderProvider, QDir(m_context.assetsPath()).filePath(QStringLiteral("sounds")))};
    // The overrides hand out plain pointers to members of this object. m_container is declared
    // after those members and is therefore destroyed before them.
    m_container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    m_context.setRootWidget(new MarlinVoxApp(*m_container));
}

QCoro::Task<> AppStartup::initializeBackend() {
    // Strict parsing reports a malformed address instead of repairing it. "example.com" parses as
    // a mere path with no scheme, so the scheme and host are checked as well.
    const QUrl url(m_config.supabaseUrl(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        // Thrown inside a coroutine, this surfaces at the co_await in start(), which shows its
        // text as the reason.
        throw std::invalid_argument(
            QStringLiteral("ZELMO_SUPABASE_URL is not an http(s) address: %1").arg(m_config.supabaseUrl()).toStdString());
    }
    QCoro::Task<> initializing = m_backend.initialize(url, m_config.supabaseKey());
    co_await std::move(initializing);
}

void AppStartup::showBackendError(const QString& reason) {
    auto* page = new BackendErrorPage(reason);
    // Queued: the page goes when the next attempt starts, which must not happen inside its own click.
    connect(page, &BackendErrorPage::retryRequested, this, [this] { start(); }, Qt::QueuedConnection);
    // Replaces the waiting page; a retry puts a new waiting page in its place.
    m_context.setRootWidget(page);
}

}  // namespace zelmo
