#include "auth/sign_in_lane.h"

#include "auth/auth_error.h"
#include "auth/sign_in_request.h"

namespace zelmo::gateway {
namespace {

// A place taken in a quota, given back when it goes.
class QuotaPlace {
public:
    QuotaPlace(KeyedQuota& quota, QString key) : m_quota(quota), m_key(std::move(key)), m_taken(m_quota.take(m_key)) {}
    ~QuotaPlace() {
        if (m_taken) {
            m_quota.give(m_key);
        }
    }
    QuotaPlace(const QuotaPlace&) = delete;
    QuotaPlace& operator=(const QuotaPlace&) = delete;
    bool taken() const { return m_taken; }

private:
    KeyedQuota& m_quota;
    const QString m_key;
    const bool m_taken;
};

// What one check counts of the account's due at an address: a second shared by kChecksPerSecond.
constexpr std::chrono::milliseconds kCheckCost(1000 / SignInLane::kChecksPerSecond);

}  // namespace

SignInLane::SignInLane(AsyncHttpService& auth, AsyncHttpService& passwordChecks, SignInThrottle& throttle, Clock& clock)
    : m_auth(auth), m_passwordChecks(passwordChecks), m_throttle(throttle), m_perAccount(kChecksPerAccount),
      m_perAddress(kChecksPerAddress), m_clock(clock),
      m_accountAtAddress(clock, {std::chrono::seconds(1), kCheckBurst * kCheckCost}) {}

QCoro::Task<HttpReply> SignInLane::handle(HttpRequest request) {
    if (!SignInRequest::isPasswordGrant(request)) {
        co_return co_await m_auth.handle(std::move(request));
    }
    auto read = SignInRequest::read(request);
    if (auto* refused = std::get_if<HttpReply>(&read)) {
        co_return std::move(*refused);
    }
    const SignInRequest& fields = std::get<SignInRequest>(read);
    if (!m_throttle.allows(fields.email, request.remoteAddress)) {
        co_return AuthError::tooManySignIns(request);
    }
    // The check's turn is taken before it waits for it, so the next one waits behind it.
    const QString pair = request.remoteAddress + QLatin1Char('\n') + fields.email;
    const std::chrono::milliseconds turn = m_accountAtAddress.wait(pair);
    if (turn > kLongestWait) {
        co_return AuthError::tooManySignIns(request);
    }
    m_accountAtAddress.charge(pair, kCheckCost);
    if (turn.count() > 0) {
        co_await m_clock.sleep(turn);
        if (request.clientGone()) {
            co_return HttpReply::empty(499);
        }
    }
    const QuotaPlace address(m_perAddress, request.remoteAddress);
    const QuotaPlace account(m_perAccount, fields.email);
    if (!address.taken() || !account.taken()) {
        co_return AuthError::tooManySignIns(request);
    }
    // An account signing in where it signed in before takes its turns with the signed-in users, apart
    // from callers without a user: strangers' guesses, however many addresses they come from, queue
    // among themselves and hold up its check by one at most.
    if (m_throttle.signedInFrom(fields.email, request.remoteAddress)) {
        request.caller = QStringLiteral("sign-in:") + fields.email;
        request.callerIsUser = true;
    }
    // What waits for the lane is the two fields, not whatever else the body carried.
    request.body = QByteArray::fromStdString(Json{{"email", fields.email.toStdString()}, {"password", fields.password.toStdString()}}.dump());
    co_return co_await m_passwordChecks.handle(std::move(request));
}

}  // namespace zelmo::gateway
