#include "shared/providers/supabase_instance.h"

#include "shared/providers/signed_out_answer_watch.h"
#include "shared/providers/signed_out_answers.h"

#include "base/clock.h"
#include "supabase/network_transport.h"

#include <memory>
#include <stdexcept>

namespace zelmo {
namespace {

std::unique_ptr<supabase::SupabaseClient>& instance() {
    static std::unique_ptr<supabase::SupabaseClient> client;
    return client;
}

// The restore announces its outcome as the initial session; nobody waits for the task itself.
QCoro::Task<> restoreInBackground(supabase::AuthClient& auth) {
    try {
        co_await auth.initialize();
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<> SupabaseInstance::initialize(const QUrl& url, const QString& publishableKey,
                                           std::shared_ptr<supabase::SessionStore> sessionStore) {
    if (instance()) {
        co_return;
    }
    supabase::ClientOptions options;
    options.autoRefreshToken = true;
    options.links = {.flow = supabase::AuthFlow::Pkce, .detectSessionInLinks = true};
    options.sessionStore = std::move(sessionStore);
    options.transport = std::make_shared<SignedOutAnswerWatch>(std::make_shared<supabase::NetworkTransport>(Clock::system()),
                                                               SignedOutAnswers::processWide());
    instance() = std::make_unique<supabase::SupabaseClient>(url, publishableKey, options);
    // Secure storage may take a while (a keyring started on demand, a locked one waiting for its
    // time-out): the application shows its splash meanwhile instead of waiting here.
    restoreInBackground(instance()->auth());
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
