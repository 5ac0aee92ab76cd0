#pragma once

#include "auth/sign_in_throttle.h"
#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/keyed_quota.h"

#include <base/clock.h>

namespace zelmo::gateway {

// The door of /auth/v1 on the threads serving HTTP. Password grants take a lane of their own (a
// thread and connection answering PasswordSignIn), so the hash each one costs never holds up a token
// refresh, and that lane is shared out: a sign-in `throttle` locks, and one past the few checks each
// address and each account may have waiting or running at once, is refused (429, paced) before its
// body is kept anywhere, while the lane's queue takes turns by address. A guesser's locked tries then
// hold no place of the account's owner. A flood of sign-ins, right or wrong, from
// many connections then costs the lane a few checks at a time and delays another address's sign-in
// by one check. One account's checks from one address are paced besides: past a burst, each waits its
// turn of kChecksPerSecond (one that would wait over kLongestWait is refused, 429 paced), so a script
// signing in without pause keeps the database hashing a fraction of one processor, not all of it, and
// nobody else's sign-in is slowed. An account signing in from an address where it signed in lately
// queues for the lane with the signed-in users, so strangers' failures from many addresses, which
// take their turns among callers without a user, never crowd its owner out. Fields past their length
// are refused here too. Everything else goes
// to `auth`.
class SignInLane final : public AsyncHttpService {
public:
    // A person signs in from a desk or two, and retries: more at once for one account is a script.
    static constexpr int kChecksPerAccount = 4;
    // An office behind one address signs its people in at the start of a shift: a check takes a tenth
    // of a second or less, so this many at once is a crowd arriving in the same instant.
    static constexpr int kChecksPerAddress = 32;
    // One account from one address: a person signs in a few times a day, and a test suite or a room of
    // shared desks a few times a minute; thirty at once pass, then two a second.
    static constexpr int kCheckBurst = 30;
    static constexpr int kChecksPerSecond = 2;
    static constexpr std::chrono::seconds kLongestWait{5};

    SignInLane(AsyncHttpService& auth, AsyncHttpService& passwordChecks, SignInThrottle& throttle, Clock& clock);

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    AsyncHttpService& m_auth;
    AsyncHttpService& m_passwordChecks;
    SignInThrottle& m_throttle;
    KeyedQuota m_perAccount;
    KeyedQuota m_perAddress;
    Clock& m_clock;
    CallerTimeBudget m_accountAtAddress;  // by address and account
};

}  // namespace zelmo::gateway
