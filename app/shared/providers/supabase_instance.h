#pragma once

#include "supabase/session_store.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

namespace zelmo {

// The one backend client of the process. The entry routine initialises it before anything reads
// supabaseClientProvider; it then lives until the process ends.
class SupabaseInstance {
public:
    // Creates the client (automatic token refresh, PKCE for links back to the application, session
    // kept in `sessionStore`, answers that end the session reported to SignedOutAnswers) and starts
    // restoring the stored session without waiting for it: the auth events announce the outcome as
    // the initial session. Runs once.
    static QCoro::Task<> initialize(const QUrl& url, const QString& publishableKey,
                                    std::shared_ptr<supabase::SessionStore> sessionStore);

    // Throws std::logic_error before initialize().
    static supabase::SupabaseClient& client();
    static bool isInitialized();
};

}  // namespace zelmo
