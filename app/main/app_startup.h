#pragma once

#include "main/app_config.h"
#include "main/backend_setup.h"
#include "platform/connectivity_client.h"
#include "platform/file_saver_client.h"
#include "platform/preferences_store.h"
#include "platform/secure_storage_client.h"
#include "platform/url_launcher_client.h"
#include "platform/webrtc_client.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace zelmo {

namespace engine {
class AppContext;
}
namespace state {
class ProviderContainer;
}

// Starts a configured build: the backend client, the push service, the one provider container and
// the root window. When the backend client cannot be set up it shows why, with a way to try again.
// Lives as long as the engine, as does everything it creates.
class AppStartup : public QObject {
    Q_OBJECT
public:
    AppStartup(engine::AppContext& context, AppConfig config, BackendSetup backend);
    ~AppStartup() override;

    QCoro::Task<> start();

private:
    QCoro::Task<> initializeBackend();
    void showBackendError(const QString& reason);

    engine::AppContext& m_context;
    AppConfig m_config;
    BackendSetup m_backend;
    PreferencesStore m_preferences;
    SecureStorageClient m_secrets;
    WebRtcClient m_webRtc;
    ConnectivityClient m_connectivity;
    FileSaverClient m_fileSaver;
    UrlLauncherClient m_urlLauncher;
    std::unique_ptr<state::ProviderContainer> m_container;
};

}  // namespace zelmo
