#include "shared/providers/supabase_instance.h"

#include "supabase/keychain_session_store.h"

#include <memory>
#include <stdexcept>

namespace zelmo {
namespace {

std::unique_ptr<supabase::SupabaseClient>& instance() {
    static std::unique_ptr<supabase::SupabaseClient> client;
    return client;
}

}  // namespace

QCoro::Task<> SupabaseInstance::initialize(const QUrl& url, const QString& publishableKey) {
    if (instance()) {
        co_return;
    }
    supabase::ClientOptions options;
    options.autoRefreshToken = true;
    // The session holds the refresh token, so it lives in the keychain, never in the preferences file.
    options.sessionStore = std::make_shared<supabase::KeychainSessionStore>(
        QStringLiteral("Zelmo Call Center"), QStringLiteral("auth_session"), Clock::system());
    auto client = std::make_unique<supabase::SupabaseClient>(url, publishableKey, options);
    // Kept only once its session restore has finished, so a failed start can simply be tried again.
    auto restoring = client->auth().initialize();
    co_await restoring;
    instance() = std::move(client);
}

supabase::SupabaseClient& SupabaseInstance::client() {
    if (!instance()) {
        throw std::logic_error("SupabaseInstance::client() used before initialize()");
    }
    return *instance();
}

bool SupabaseInstance::isInitialized() {
    return static_cast<bool>(instance());
}

}  // namespace zelmo
