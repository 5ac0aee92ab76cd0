#include "main/backend_setup.h"

#include "shared/providers/supabase_instance.h"

namespace zelmo {

BackendSetup BackendSetup::processWide() {
    return {[](QUrl url, QString publishableKey) { return SupabaseInstance::initialize(url, publishableKey); },
            [] { return &SupabaseInstance::client(); }};
}

}  // namespace zelmo
