#pragma once

#include "supabase/access_token_source.h"
#include "supabase/auth_state.h"
#include "supabase/event_stream.h"
#include "supabase/request_executor.h"
#include "supabase/session_store.h"
#include "supabase/single_flight.h"

#include "base/clock.h"

#include <QUrl>

#include <memory>

namespace zelmo::supabase {

enum class SignOutScope { Global, Local, Others };

// How a flow that ends in a link back to the application (a sign-in or recovery e-mail) proves that
// the link's code came back to the program that asked for it.
enum class AuthFlow { Implicit, Pkce };

struct AuthLinkOptions {
    AuthFlow flow = AuthFlow::Implicit;
    // Whether links that reach the application are read for an auth code or error.
    bool detectSessionInLinks = true;
};

// Password sign-in, sign-out, user updates and the session's life: restored from the SessionStore at
// start, refreshed before it expires (on the injected Clock), persisted after every change, and
// announced on an event stream that hands each new listener the latest event first.
class AuthClient final : public AccessTokenSource {
public:
    AuthClient(RequestExecutor& executor, std::shared_ptr<SessionStore> store, Clock& clock,
               AuthLinkOptions linkOptions = {});
    ~AuthClient() override;
    AuthClient(const AuthClient&) = delete;
    AuthClient& operator=(const AuthClient&) = delete;

    // Restores the stored session (refreshing it when it is about to expire) and announces the result as
    // InitialSession. Runs once; later calls wait for that run. Every other call waits for it first.
    QCoro::Task<> initialize();

    QCoro::Task<Session> signInWithPassword(const QString& email, const QString& password);
    // Ends the session on the server and drops it here (also when the server call fails, which is then
    // rethrown; a session the server no longer knows counts as success).
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::Local);
    // PUT /user with any of "email", "password", "data", "phone"; returns the updated user.
    QCoro::Task<Json> updateUser(Json attributes);
    // The fields a request for a link back to the application carries. With the PKCE flow a new code
    // verifier is kept (here and in the store, replacing an older one) and the fields are its
    // challenge; the implicit flow adds none.
    QCoro::Task<Json> linkFlowFields();
    // Trades the authorization code of such a link for a session, proving it with the kept verifier,
    // which a refusal spends too (a network failure keeps it for another try).
    QCoro::Task<Session> exchangeCodeForSession(QString authCode);
    // A link that reached the application: an auth error it carries (query or fragment) is thrown;
    // with the PKCE flow its authorization code is exchanged and the session signed in. Gives whether
    // it was an auth link; any other link, and every link while detection is off, gives false.
    QCoro::Task<bool> sessionFromLink(QUrl link);
    // One refresh at a time: concurrent callers share the outcome.
    QCoro::Task<Session> refreshSession();

    const std::optional<Session>& currentSession() const { return m_session; }
    // Changes whenever a session begins or ends, and only then: a refreshed token keeps it. Requests that
    // must belong to one session compare it (see SessionBoundTokens).
    quint64 sessionSerial() const { return m_sessionSerial; }
    // The signed-in user, or null.
    Json currentUser() const;
    std::optional<QString> currentUserId() const;

    Subscription onAuthStateChange(std::function<void(const AuthState&)> listener);

    // A 30 s tick that refreshes the session when less than about two minutes are left.
    void startAutoRefresh();
    void stopAutoRefresh();

    QCoro::Task<std::optional<QString>> accessToken() override;
    QCoro::Task<bool> recoverFromRejectedToken(QString rejected) override;

private:
    QCoro::Task<> restore();
    QCoro::Task<Session> requestToken(QString grantType, Json body);
    QCoro::Task<Session> refreshOnce();
    QCoro::Task<HttpResponse> userRequest(QByteArray method, QString path, QueryParams query, Json body);
    QCoro::Task<> keep(Session session);
    QCoro::Task<> forget();
    QCoro::Task<> autoRefreshTick();
    void announce(AuthChangeEvent event);

    RequestExecutor& m_executor;
    std::shared_ptr<SessionStore> m_store;
    Clock& m_clock;
    AuthLinkOptions m_linkOptions;
    std::optional<QString> m_codeVerifier;
    std::optional<Session> m_session;
    quint64 m_sessionSerial = 0;
    EventStream<AuthState> m_events;
    SingleFlight<bool> m_initFlight;
    SingleFlight<Session> m_refreshFlight;
    bool m_initialized = false;
    bool m_tickRunning = false;
    std::unique_ptr<Timer> m_ticker;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::supabase
