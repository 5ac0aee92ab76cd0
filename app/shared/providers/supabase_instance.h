#pragma once

#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace zelmo {

// The one backend client of the process. The entry routine initialises it before anything reads
// supabaseClientProvider; it then lives until the process ends.
class SupabaseInstance {
public:
    // Creates the client (automatic token refresh, session kept in the system keychain) and waits
    // until the stored session has been restored or found missing. Runs once.
    static QCoro::Task<> initialize(const QUrl& url, const QString& publishableKey);

    // Throws std::logic_error before initialize().
    static supabase::SupabaseClient& client();
    static bool isInitialized();
};

}  // namespace zelmo
