/*
 * Signs a user in by password or by the code in a link, keeps the session in memory and in the
 * optional store, and renews its tokens before they run out. Sign-in, sign-out, user updates and
 * accessToken() first wait for initialize(), which restores the stored session. Token grants go
 * through requestToken(); a new session then lands in keep(), a dropped one in forget(), and
 * listeners hear of it afterwards. Refreshes wanted by requests and by the background tick meet in
 * refreshSession(), which shares one run among them. Coroutines that may outlast the client hold a
 * weak pointer to m_alive and stop once it has expired.
 */
#include "supabase/auth_client.h"

#include "supabase/error_parsing.h"
#include "supabase/pkce.h"

#include <QLoggingCategory>
#include <QUrlQuery>

#include <cmath>
#include <exception>
#include <functional>

namespace zelmo::supabase {
namespace {

Q_LOGGING_CATEGORY(lcAuth, "zelmo.supabase.auth")

constexpr qint64 kTickSeconds = 30;
// Counted in whole ticks: 119 s left floors to 3 and refreshes, 120 s gives 4 and waits. With
// ticks on time, the first one under that bound still sees at least 90 s, so the background
// refresh normally comes before accessToken() needs its own.
constexpr qint64 kRefreshWithinTicks = 3;
// A token with less than this left is refreshed before it is handed to a request.
constexpr qint64 kRefreshBeforeUseSeconds = 90;

QString scopeName(SignOutScope scope) {
    switch (scope) {
    case SignOutScope::Global:
        return QStringLiteral("global");
    case SignOutScope::Local:
        return QStringLiteral("local");
    case SignOutScope::Others:
        return QStringLiteral("others");
    }
    return QStringLiteral("local");
}

void addAuthHeaders(HttpRequest& request) {
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    request.setHeader("Accept", "application/json");
}

Json parseBody(const HttpResponse& response) {
    // Text that is not JSON, an empty body included, gives a discarded value instead of an
    // exception, so callers must check the result before using it.
    return Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
}

// Parameters written as a form: "+" stands for a space (a real plus arrives as "%2B").
QUrlQuery formQuery(const QString& encoded) {
    // The replacement has to run on the still encoded text: "a%2Bb+c" becomes "a%2Bb%20c" and
    // later decodes to "a+b c". Decoded first, the real plus would turn into a space as well.
    return QUrlQuery(QString(encoded).replace(QLatin1Char('+'), QStringLiteral("%20")));
}

// A link's parameters, from its query and from a fragment written as a query (where the auth server
// puts them for links that must not reach a web server's logs).
QUrlQuery linkParameters(const QUrl& link) {
    QUrlQuery parameters = formQuery(link.query(QUrl::FullyEncoded));
    const QUrlQuery fragment = formQuery(link.fragment(QUrl::FullyEncoded));
    for (const auto& [key, value] : fragment.queryItems(QUrl::FullyDecoded)) {
        // The query wins over the fragment: "?code=a#code=b" yields "a".
        if (!parameters.hasQueryItem(key)) {
            parameters.addQueryItem(key, value);
        }
    }
    return parameters;
}

}  // namespace

AuthClient::AuthClient(RequestExecutor& executor, std::shared_ptr<SessionStore> store, Clock& clock,
                       AuthLinkOptions linkOptions)
    : m_executor(executor), m_store(std::move(store)), m_clock(clock), m_linkOptions(linkOptions) {}

AuthClient::~AuthClient() {
    *m_alive = false;
}

Json AuthClient::currentUser() const {
    return m_session ? m_session->user : Json(nullptr);
}

std::optional<QString> AuthClient::currentUserId() const {
    // A session whose user carries no id counts as nobody signed in.
    if (!m_session || m_session->userId().isEmpty()) {
        return std::nullopt;
    }
    return m_session->userId();
}

// The caller has to keep the returned Subscription; dropping it ends the registration at once.
Subscription AuthClient::onAuthStateChange(std::function<void(const AuthState&)> listener) {
    return m_events.subscribe(std::move(listener));
}

void AuthClient::announce(AuthChangeEvent event) {
    m_events.publish(AuthState{event, m_session});
}

QCoro::Task<> AuthClient::initialize() {
    if (m_initialized) {
        co_return;
    }
    // GCC 12 mishandles temporaries inside co_await expressions, so arguments are built beforehand
    // throughout this file.
    std::function<QCoro::Task<bool>()> work = [this]() -> QCoro::Task<bool> {
        co_await restore();
        // SingleFlight keeps its outcome in an optional, which cannot hold void, so the run
        // returns a value nobody reads.
        co_return true;
    };
    co_await m_initFlight.run(std::move(work));
}

QCoro::Task<> AuthClient::restore() {
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<QByteArray> stored;
    if (m_store) {
        stored = co_await m_store->load();
    }
    if (alive.expired()) {
        co_return;
    }
    if (stored) {
        const Json json = Json::parse(stored->constData(), stored->constData() + stored->size(), nullptr, false);
        m_session = Session::fromJson(json, m_clock.now());
        if (!m_session) {
            qCWarning(lcAuth) << "Ignoring an unreadable stored session";
        }
    }
    if (m_session && m_session->secondsLeft(m_clock.now()) < kRefreshBeforeUseSeconds) {
        // refreshOnce drops the session itself when the server refuses it; being offline keeps it.
        try {
            co_await refreshOnce();
        } catch (const std::exception& e) {
            qCInfo(lcAuth) << "Could not refresh the restored session:" << e.what();
        }
        if (alive.expired()) {
            co_return;
        }
    }
    // Set before the announcement, so a listener that asks for a token passes initialize() at once
    // instead of waiting for the run that is calling it. The event goes out even when nothing was
    // restored, then without a session.
    m_initialized = true;
    announce(AuthChangeEvent::InitialSession);
}

QCoro::Task<Session> AuthClient::requestToken(QString grantType, Json body) {
    HttpRequest request;
    request.method = "POST";
    request.url = m_executor.url(QStringLiteral("/auth/v1/token"), {{QStringLiteral("grant_type"), grantType}});
    addAuthHeaders(request);
    request.body = QByteArray::fromStdString(body.dump());
    // A grant must not ask accessToken() for its bearer: that call waits for initialize() and may
    // join refreshSession(), the very runs this request can be part of.
    const HttpResponse response = co_await m_executor.send(std::move(request), RequestExecutor::Bearer::ProjectKey);
    if (!response.ok()) {
        throw authErrorFrom(response);
    }
    std::optional<Session> session = Session::fromJson(parseBody(response), m_clock.now());
    if (!session) {
        throw AuthError(QStringLiteral("The server sent an unreadable session"), response.status);
    }
    co_return *session;
}

QCoro::Task<> AuthClient::keep(Session session) {
    // Memory changes before the store is awaited, so requests made during the write already use
    // the new session. A failed write costs only the restart, not the sign-in.
    m_session = std::move(session);
    if (!m_store) {
        co_return;
    }
    QByteArray serialized = QByteArray::fromStdString(m_session->toJson().dump());
    if (!co_await m_store->save(std::move(serialized))) {
        qCWarning(lcAuth) << "Secure storage is unavailable; the session will not survive a restart";
    }
}

QCoro::Task<> AuthClient::forget() {
    if (m_session) {
        // The serial tells one session from the next, so it moves only when there was a session to
        // end. Signing out takes it from 4 to 5 and the next sign-in to 6; a refresh or a user
        // update leaves it alone, as the session goes on.
        ++m_sessionSerial;
    }
    m_session.reset();
    if (m_store && !co_await m_store->clear()) {
        qCWarning(lcAuth) << "Secure storage is unavailable; could not remove the stored session";
    }
}

QCoro::Task<Session> AuthClient::signInWithPassword(const QString& email, const QString& password) {
    co_await initialize();
    Json credentials = Json{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const QString grantType = QStringLiteral("password");
    Session session = co_await requestToken(grantType, std::move(credentials));
    ++m_sessionSerial;
    co_await keep(session);
    announce(AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<Json> AuthClient::linkFlowFields() {
    if (m_linkOptions.flow != AuthFlow::Pkce) {
        co_return Json::object();
    }
    const QString verifier = Pkce::newVerifier();
    // Each new link flow replaces the verifier of the one before, so only the newest link can
    // still be exchanged. The request carries just the challenge derived from it; the verifier
    // itself is first sent with the code.
    m_codeVerifier = verifier;
    if (m_store && !co_await m_store->saveCodeVerifier(verifier.toLatin1())) {
        qCInfo(lcAuth) << "The code verifier is kept for this run only";
    }
    co_return Json{{"code_challenge", Pkce::challengeFor(verifier).toStdString()}, {"code_challenge_method", Pkce::kMethod}};
}

QCoro::Task<Session> AuthClient::exchangeCodeForSession(QString authCode) {
    co_await initialize();
    // Memory serves a link opened in the same run; the store serves one opened after a restart.
    std::optional<QString> verifier = m_codeVerifier;
    if (!verifier && m_store) {
        if (const std::optional<QByteArray> stored = co_await m_store->loadCodeVerifier()) {
            verifier = QString::fromLatin1(*stored);
        }
    }
    if (!verifier || verifier->isEmpty()) {
        throw AuthError(QStringLiteral("No code verifier is kept for this link; ask for a new one"), 0,
                        QStringLiteral("code_verifier_missing"));
    }
    Json grant = Json{{"auth_code", authCode.toStdString()}, {"code_verifier", verifier->toStdString()}};
    const QString grantType = QStringLiteral("pkce");
    std::optional<Session> session;
    std::exception_ptr refusal;
    try {
        session = co_await requestToken(grantType, std::move(grant));
    } catch (const AuthError& e) {
        // A retryable failure leaves the verifier in place, so the same link can be tried again.
        if (e.isRetryable()) {
            throw;
        }
        refusal = std::current_exception();
    }
    // Spent whether the server took it or refused it: a refused code never works again.
    m_codeVerifier.reset();
    if (m_store) {
        co_await m_store->clearCodeVerifier();
    }
    if (refusal) {
        std::rethrow_exception(refusal);
    }
    ++m_sessionSerial;
    co_await keep(*session);
    announce(AuthChangeEvent::SignedIn);
    co_return *session;
}

QCoro::Task<bool> AuthClient::sessionFromLink(QUrl link) {
    if (!m_linkOptions.detectSessionInLinks || !link.isValid()) {
        co_return false;
    }
    const QUrlQuery parameters = linkParameters(link);
    const auto value = [&parameters](const char* key) {
        return parameters.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    // Errors are looked for before the flow is checked, so a failed link is reported whichever
    // flow is set. False means the link holds nothing to sign in with.
    if (parameters.hasQueryItem(QStringLiteral("error_description")) || parameters.hasQueryItem(QStringLiteral("error"))) {
        const QString description = value("error_description");
        const QString code = value("error_code");
        throw AuthError(description.isEmpty() ? value("error") : description, 0,
                        code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    }
    const QString code = value("code");
    if (m_linkOptions.flow != AuthFlow::Pkce || code.isEmpty()) {
        co_return false;
    }
    co_await exchangeCodeForSession(code);
    co_return true;
}

QCoro::Task<Session> AuthClient::refreshSession() {
    // Callers that arrive together share one request, and with it one use of the refresh token;
    // all of them get the same session or the same exception.
    std::function<QCoro::Task<Session>()> work = [this]() { return refreshOnce(); };
    co_return co_await m_refreshFlight.run(std::move(work));
}

QCoro::Task<Session> AuthClient::refreshOnce() {
    if (!m_session) {
        throw AuthSessionMissingError();
    }
    const std::weak_ptr<bool> alive = m_alive;
    const QString usedRefreshToken = m_session->refreshToken;
    // The failure is carried out of the handlers because co_await is not allowed inside a catch
    // block, and dropping the session has to await the store.
    std::exception_ptr failure;
    bool refused = false;
    try {
        Json grant = Json{{"refresh_token", usedRefreshToken.toStdString()}};
        const QString grantType = QStringLiteral("refresh_token");
        Session next = co_await requestToken(grantType, std::move(grant));
        if (alive.expired()) {
            co_return next;
        }
        co_await keep(next);
        if (m_initialized) {  // a refresh during restore is announced as the initial session
            announce(AuthChangeEvent::TokenRefreshed);
        }
        co_return next;
    } catch (const AuthError& e) {
        refused = !e.isRetryable();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // A refused refresh token is dead; the session lives on only while its access token is valid.
    if (refused && !alive.expired() && m_session && m_session->refreshToken == usedRefreshToken &&
        m_session->secondsLeft(m_clock.now()) <= 0) {
        // Reached only if the session still holds the refresh token that was refused; one that
        // replaced it during the request is left alone.
        co_await forget();
        if (m_initialized) {
            announce(AuthChangeEvent::SignedOut);
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<HttpResponse> AuthClient::userRequest(QByteArray method, QString path, QueryParams query, Json body) {
    // This may refresh first, and throws further down when nobody is signed in. The executor is
    // given no retry check, so a 401 comes back to the caller as a reply.
    const std::optional<QString> token = co_await accessToken();
    if (!token) {
        throw AuthSessionMissingError();
    }
    HttpRequest request;
    request.method = std::move(method);
    request.url = m_executor.url(path, query);
    addAuthHeaders(request);
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    if (!body.is_null()) {
        request.body = QByteArray::fromStdString(body.dump());
    }
    co_return co_await m_executor.send(std::move(request), RequestExecutor::Bearer::Explicit);
}

QCoro::Task<> AuthClient::signOut(SignOutScope scope) {
    co_await initialize();
    std::exception_ptr failure;
    if (m_session) {
        try {
            const QByteArray method("POST");
            const QString path = QStringLiteral("/auth/v1/logout");
            const QueryParams query{{QStringLiteral("scope"), scopeName(scope)}};
            const HttpResponse response = co_await userRequest(method, path, query, nullptr);
            // With these replies the server no longer accepts the session, so there is nothing
            // left to end there and signing out counts as done.
            const bool unknownSession = response.status == 401 || response.status == 403 || response.status == 404;
            if (!response.ok() && !unknownSession) {
                failure = std::make_exception_ptr(authErrorFrom(response));
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The local session goes even when the request failed, for example offline; the failure is
    // rethrown only after that. Ending the other sessions keeps this one and announces nothing.
    if (scope != SignOutScope::Others) {
        co_await forget();
        announce(AuthChangeEvent::SignedOut);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<Json> AuthClient::updateUser(Json attributes) {
    co_await initialize();
    const QByteArray method("PUT");
    const QString path = QStringLiteral("/auth/v1/user");
    const HttpResponse response = co_await userRequest(method, path, QueryParams(), std::move(attributes));
    if (!response.ok()) {
        throw authErrorFrom(response);
    }
    Json user = parseBody(response);
    if (!user.is_object()) {
        throw AuthError(QStringLiteral("The server sent an unreadable user"), response.status);
    }
    if (m_session) {
        Session updated = *m_session;
        updated.user = user;
        co_await keep(std::move(updated));
    }
    announce(AuthChangeEvent::UserUpdated);
    co_return user;
}

QCoro::Task<std::optional<QString>> AuthClient::accessToken() {
    co_await initialize();
    // A failed refresh is not passed on: the request goes out with the current token, or with none
    // if the refusal also dropped the session.
    if (m_session && m_session->secondsLeft(m_clock.now()) < kRefreshBeforeUseSeconds) {
        try {
            co_await refreshSession();
        } catch (const std::exception& e) {
            qCInfo(lcAuth) << "Using the current token; refresh failed:" << e.what();
        }
    }
    co_return m_session ? std::optional<QString>(m_session->accessToken) : std::nullopt;
}

QCoro::Task<bool> AuthClient::recoverFromRejectedToken(QString rejected) {
    if (!m_session) {
        co_return false;
    }
    // Two requests rejected with token A need one refresh: the first brings B, the second finds B
    // here and only has to be sent again.
    if (m_session->accessToken != rejected) {
        co_return true;  // someone refreshed meanwhile
    }
    try {
        co_await refreshSession();
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

void AuthClient::startAutoRefresh() {
    m_ticker = m_clock.periodic(std::chrono::seconds(kTickSeconds), [this] { autoRefreshTick(); });
    // The first check does not wait 30 s; before initialize() has finished it returns without
    // doing anything.
    autoRefreshTick();
}

void AuthClient::stopAutoRefresh() {
    m_ticker.reset();
}

QCoro::Task<> AuthClient::autoRefreshTick() {
    if (!m_initialized || !m_session || m_tickRunning) {
        co_return;
    }
    const double ticksLeft = std::floor(static_cast<double>(m_session->secondsLeft(m_clock.now())) / kTickSeconds);
    if (ticksLeft > kRefreshWithinTicks) {
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Keeps the next periodic tick from starting a second retry loop while this one waits for a
    // reply or a pause.
    m_tickRunning = true;
    // Transient failures are retried with growing pauses, but only within this tick.
    const QDateTime tickEnd = m_clock.now().addSecs(kTickSeconds);
    std::chrono::milliseconds pause(200);
    for (;;) {
        bool retry = false;
        try {
            co_await refreshSession();
        } catch (const NetworkError&) {
            retry = true;
        } catch (const AuthError& e) {
            retry = e.isRetryable();
        } catch (const std::exception& e) {
            qCWarning(lcAuth) << "Automatic refresh failed:" << e.what();
        }
        if (alive.expired()) {
            co_return;
        }
        // Pauses run 200, 400, 800 ms and so on. If attempts fail at once, seven pauses add up to
        // 25.4 s; the eighth, 25.6 s, would pass the 30 s end, so the loop stops after eight
        // attempts and leaves the rest to a later tick.
        if (!retry || m_clock.now().addMSecs(pause.count()) >= tickEnd) {
            break;
        }
        co_await m_clock.sleep(pause);
        if (alive.expired()) {
            co_return;
        }
        pause *= 2;
    }
    m_tickRunning = false;
}

}  // namespace zelmo::supabase
