#pragma once

#include <QCoroTask>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// Asks the backend to bring its "which server secrets are set" flags up to date, so that settings rows
// read right after show them current. The reply is not read; every failure is ignored.
QCoro::Task<> refreshSecretFlags(supabase::SupabaseClient& client);

}  // namespace zelmo
