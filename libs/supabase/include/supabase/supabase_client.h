#pragma once

#include "supabase/auth_client.h"
#include "supabase/functions_client.h"
#include "supabase/http_transport.h"
#include "supabase/query_builder.h"
#include "supabase/realtime_client.h"
#include "supabase/request_executor.h"
#include "supabase/session_bound_tokens.h"
#include "supabase/session_store.h"
#include "supabase/storage_client.h"
#include "supabase/table_stream.h"

#include "base/clock.h"

#include <QUrl>

#include <memory>
#include <vector>

namespace zelmo::supabase {

struct ClientOptions {
    bool autoRefreshToken = true;
    // Where the session survives restarts; none keeps it in memory only.
    std::shared_ptr<SessionStore> sessionStore;
    // Every timer and "now" of the client; the system clock when unset.
    Clock* clock = nullptr;
    // Replaces the network (tests).
    std::shared_ptr<HttpTransport> transport;
    // Links back to the application (sign-in and recovery e-mails): how their code is proven, and
    // whether links that reach the application are read for a session.
    AuthLinkOptions links = {};
};

// The application's handle on the backend. Creating it starts restoring the stored session (the
// outcome arrives as AuthChangeEvent::InitialSession) and, if enabled, automatic token refresh.
class SupabaseClient {
public:
    SupabaseClient(QUrl url, QString publishableKey, ClientOptions options = {});
    ~SupabaseClient();
    SupabaseClient(const SupabaseClient&) = delete;
    SupabaseClient& operator=(const SupabaseClient&) = delete;

    QueryBuilder from(const QString& table);
    QueryBuilder rpc(const QString& function, Json args = Json::object());

    AuthClient& auth() { return *m_auth; }
    StorageClient& storage() { return m_storage; }
    FunctionsClient& functions() { return m_functions; }
    RealtimeClient& realtime() { return *m_realtime; }

    std::shared_ptr<RealtimeChannel> channel(const QString& name) { return m_realtime->channel(name); }
    void removeChannel(const std::shared_ptr<RealtimeChannel>& channel) { m_realtime->removeChannel(channel); }

    std::unique_ptr<TableStream> stream(StreamOptions options, TableStream::DataCallback onData,
                                        TableStream::ErrorCallback onError = {});

    // A client over this one whose requests all carry the credentials of one session (see
    // SessionBoundTokens) and fail, unsent, once another has begun. It shares this client's auth and realtime
    // and is owned by it, so it lives as long as this client whoever still holds it.
    SupabaseClient& sessionBound();

private:
    SupabaseClient(SupabaseClient& base, std::unique_ptr<SessionBoundTokens> tokens);

    Clock& m_clock;
    RequestExecutor m_executor;
    std::unique_ptr<AuthClient> m_ownAuth;
    std::unique_ptr<RealtimeClient> m_ownRealtime;
    AuthClient* m_auth;
    RealtimeClient* m_realtime;
    std::unique_ptr<SessionBoundTokens> m_boundTokens;
    StorageClient m_storage;
    FunctionsClient m_functions;
    Subscription m_tokenForwarding;
    std::vector<std::unique_ptr<SupabaseClient>> m_sessionBound;
};

}  // namespace zelmo::supabase
