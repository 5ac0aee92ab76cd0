#include "shared/providers/secret_flags.h"

#include "supabase/supabase_client.h"

namespace zelmo {

QCoro::Task<> refreshSecretFlags(supabase::SupabaseClient& client) {
    try {
        co_await client.functions().invoke(QStringLiteral("secrets-status"), Json::object());
    } catch (...) {
        // The caller reads its settings row either way; stale flags are better than a failed screen.
    }
}

}  // namespace zelmo
