/*
 * Ties the auth, realtime, storage, functions and table access of one project to a common request
 * executor. A client made from a URL and key owns its auth and realtime parts; one made by
 * sessionBound() borrows them from its base and differs in where its requests get their token.
 */
#include "supabase/supabase_client.h"

#include "supabase/network_transport.h"

namespace zelmo::supabase {
namespace {

Clock& clockOf(const ClientOptions& options) {
    return options.clock ? *options.clock : Clock::system();
}

std::shared_ptr<HttpTransport> transportOf(const ClientOptions& options) {
    return options.transport ? options.transport : std::make_shared<NetworkTransport>(clockOf(options));
}

}  // namespace

SupabaseClient::SupabaseClient(QUrl url, QString publishableKey, ClientOptions options)
    : m_clock(clockOf(options)),
      m_executor(transportOf(options), url, publishableKey),
      m_ownAuth(std::make_unique<AuthClient>(m_executor, options.sessionStore, m_clock, options.links)),
      m_ownRealtime(std::make_unique<RealtimeClient>(url, publishableKey, m_executor.projectKeyIsJwt(), m_clock)),
      m_auth(m_ownAuth.get()),
      m_realtime(m_ownRealtime.get()),
      m_storage(m_executor),
      m_functions(m_executor) {
    // Auth is built on the executor and the executor asks auth for tokens, so this direction can
    // only be set once both exist.
    m_executor.setTokenSource(m_auth);
    // Subscribed before initialize(), so that a session announced there reaches realtime too. A
    // state without a session clears the realtime token.
    m_tokenForwarding = m_auth->onAuthStateChange([this](const AuthState& state) {
        m_realtime->setAccessToken(state.session ? std::optional<QString>(state.session->accessToken) : std::nullopt);
    });
    m_auth->initialize();
    if (options.autoRefreshToken) {
        m_auth->startAutoRefresh();
    }
}

// Works on a copy of the base's executor, so setting the token source here leaves the base's
// requests as they were. m_ownAuth stays empty, which keeps the destructor from stopping the
// base's refresh.
SupabaseClient::SupabaseClient(SupabaseClient& base, std::unique_ptr<SessionBoundTokens> tokens)
    : m_clock(base.m_clock),
      m_executor(base.m_executor),
      m_auth(base.m_auth),
      m_realtime(base.m_realtime),
      m_boundTokens(std::move(tokens)),
      m_storage(m_executor),
      m_functions(m_executor) {
    m_executor.setTokenSource(m_boundTokens.get());
}

SupabaseClient::~SupabaseClient() {
    // The bound clients go first because they use this client's auth and realtime. Forwarding ends
    // next, as its callback captures this.
    m_sessionBound.clear();
    m_tokenForwarding.cancel();
    if (m_ownAuth) {
        m_ownAuth->stopAutoRefresh();
    }
}

// Each call makes a further client, kept until the destructor clears the list. The list holds
// pointers, so references returned earlier stay valid as it grows.
SupabaseClient& SupabaseClient::sessionBound() {
    auto bound = std::unique_ptr<SupabaseClient>(new SupabaseClient(*this, std::make_unique<SessionBoundTokens>(*m_auth)));
    return *m_sessionBound.emplace_back(std::move(bound));
}

QueryBuilder SupabaseClient::from(const QString& table) {
    return QueryBuilder(m_executor, table);
}

QueryBuilder SupabaseClient::rpc(const QString& function, Json args) {
    return QueryBuilder::rpc(m_executor, function, std::move(args));
}

// The stream calls back into the realtime client when it is destroyed, so it must go before the
// client that owns that part.
std::unique_ptr<TableStream> SupabaseClient::stream(StreamOptions options, TableStream::DataCallback onData,
                                                    TableStream::ErrorCallback onError) {
    return std::make_unique<TableStream>(m_executor, *m_realtime, std::move(options), std::move(onData),
                                         std::move(onError));
}

}  // namespace zelmo::supabase
