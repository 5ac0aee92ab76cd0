#pragma once

#include "auth/sign_in_throttle.h"
#include "http/async_http_service.h"
#include "http/keyed_quota.h"

namespace zelmo::gateway {

// The door of /auth/v1 on the threads serving HTTP. Password grants take a lane of their own (a
// thread and connection answering PasswordSignIn), so the hash each one costs never holds up a token
// refresh, and that lane is shared out: a sign-in `throttle` locks, and one past the few checks each
// address and each account may have waiting or running at once, is refused (429, paced) before its
// body is kept anywhere, while the lane's queue takes turns by address. A guesser's locked tries then
// hold no place of the account's owner. A flood of sign-ins, right or wrong, from
// many connections then costs the lane a few checks at a time and delays another address's sign-in
// by one check. Fields past their length are refused here too. Everything else goes to `auth`.
class SignInLane final : public AsyncHttpService {
public:
    // A person signs in from a desk or two, and retries: more at once for one account is a script.
    static constexpr int kChecksPerAccount = 4;
    // An office behind one address signs its people in at the start of a shift: a check takes a tenth
    // of a second or less, so this many at once is a crowd arriving in the same instant.
    static constexpr int kChecksPerAddress = 32;

    SignInLane(AsyncHttpService& auth, AsyncHttpService& passwordChecks, SignInThrottle& throttle)
        : m_auth(auth), m_passwordChecks(passwordChecks), m_throttle(throttle), m_perAccount(kChecksPerAccount),
          m_perAddress(kChecksPerAddress) {}

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    AsyncHttpService& m_auth;
    AsyncHttpService& m_passwordChecks;
    SignInThrottle& m_throttle;
    KeyedQuota m_perAccount;
    KeyedQuota m_perAddress;
};

}  // namespace zelmo::gateway
