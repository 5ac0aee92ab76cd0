/*
 * Binds the two functions of BackendSetup to the process-wide SupabaseInstance.
 */
#include "main/backend_setup.h"

#include "main/secure_session_store.h"
#include "shared/providers/supabase_instance.h"

namespace zelmo {

BackendSetup BackendSetup::processWide(engine::BinaryMessenger& messenger) {
    // Captured by reference, so the messenger must outlive the returned setup.
    return {[&messenger](QUrl url, QString publishableKey) {
                return SupabaseInstance::initialize(url, publishableKey, std::make_shared<SecureSessionStore>(messenger));
            },
            [] { return &SupabaseInstance::client(); }};
}

}  // namespace zelmo
