// Sign-in keeps nothing huge, shares out its password checks and slows the guesser, not the owner:
// fields past their length are refused before anything is kept; each address and account has only a
// few checks at once, on a lane of their own that other auth requests never wait behind, and one
// account's checks from one address are paced past a burst; wrong passwords lock the guesser's address for the account, and lock the account and the address for
// others only briefly at first, never where the account signed in before.
#include "auth/sign_in_lane.h"
#include "auth/sign_in_request.h"
#include "auth/sign_in_throttle.h"

#include <base/manual_clock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace zelmo;
using namespace zelmo::gateway;

namespace {

HttpRequest signIn(const std::string& email, const std::string& password = "a-password", const QString& address = QStringLiteral("10.0.0.1"),
                   Json extra = Json::object()) {
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/token");
    request.query = {{QStringLiteral("grant_type"), QStringLiteral("password")}};
    extra["email"] = email;
    extra["password"] = password;
    request.body = QByteArray::fromStdString(extra.dump());
    request.remoteAddress = address;
    request.caller = address;
    return request;
}

std::string errorCode(const HttpReply& reply) {
    return Json::parse(reply.body.begin(), reply.body.end()).value("error_code", std::string());
}

TEST(SignInRequestTest, FieldsPastTheirLengthAreRefusedAndTheRestIsReadAsTheAccountsKey) {
    const std::string longest = std::string(SignInRequest::kMaxEmailLength - 10, 'a') + "@zelmo.com";
    const struct {
        const char* what;
        std::string email;
        std::string password;
        int status;  // 0: read
    } cases[] = {
        {"the longest e-mail", longest, "pw", 0},
        {"an e-mail a character longer", "a" + longest, "pw", 400},
        {"a megabyte e-mail", std::string(1900 * 1024, 'e') + "@x.com", "pw", 400},
        {"the longest password", "a@zelmo.com", std::string(SignInRequest::kMaxPasswordLength, 'p'), 0},
        {"a password a character longer", "a@zelmo.com", std::string(SignInRequest::kMaxPasswordLength + 1, 'p'), 400},
        {"a megabyte password", "a@zelmo.com", std::string(1900 * 1024, 'p'), 400},
        {"no password", "a@zelmo.com", "", 400},
        {"an e-mail of spaces", "   ", "pw", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = SignInRequest::read(signIn(c.email, c.password));
        if (c.status == 0) {
            ASSERT_TRUE(std::holds_alternative<SignInRequest>(read));
        } else {
            ASSERT_TRUE(std::holds_alternative<HttpReply>(read));
            EXPECT_EQ(std::get<HttpReply>(read).status, c.status);
            EXPECT_EQ(errorCode(std::get<HttpReply>(read)), "validation_failed");
        }
    }
    const auto read = SignInRequest::read(signIn("  Someone@Zelmo.COM "));
    EXPECT_EQ(std::get<SignInRequest>(read).email, QStringLiteral("someone@zelmo.com"));
}

// A service answering a second after it is asked, on the manual clock, noting what it was asked.
class SlowService final : public AsyncHttpService {
public:
    explicit SlowService(ManualClock& clock) : m_clock(clock) {}
    QCoro::Task<HttpReply> handle(HttpRequest request) override {
        bodies.push_back(request.body.toStdString());
        co_await m_clock.sleep(1s);
        co_return HttpReply::json(200, Json::object());
    }
    std::vector<std::string> bodies;

private:
    ManualClock& m_clock;
};

// A service answering at once, counting what it was asked and noting whose turn each request took.
class QuickService final : public AsyncHttpService {
public:
    QCoro::Task<HttpReply> handle(HttpRequest request) override {
        ++asked;
        callers.emplace_back(request.caller, request.callerIsUser);
        co_return HttpReply::json(200, Json::object());
    }
    int asked = 0;
    std::vector<std::pair<QString, bool>> callers;
};

QCoro::Task<> signInAndNote(SignInLane& lane, HttpRequest request, std::vector<int>& statuses) {
    const HttpReply reply = co_await lane.handle(std::move(request));
    statuses.push_back(reply.status);
}

class SignInLaneTest : public ::testing::Test {
protected:
    void ask(HttpRequest request) { signInAndNote(lane, std::move(request), statuses); }
    static std::string account(int n) { return "person-" + std::to_string(n) + "@zelmo.com"; }
    static QString address(int n) { return QStringLiteral("10.0.1.%1").arg(n); }

    ManualClock clock;
    SlowService auth{clock};
    SlowService checks{clock};
    SignInThrottle throttle{clock};
    SignInLane lane{auth, checks, throttle, clock};
    std::vector<int> statuses;
};

TEST_F(SignInLaneTest, EachAddressAndAccountHasAFewChecksAtOnceAndOtherRequestsSkipTheLane) {
    // One address, many accounts: past its share, refused at once; another address still goes through.
    for (int i = 0; i < SignInLane::kChecksPerAddress; ++i) {
        ask(signIn(account(i)));
    }
    ask(signIn(account(100)));
    ASSERT_EQ(statuses, std::vector<int>{429});
    ask(signIn(account(101), "pw", address(1)));
    EXPECT_EQ(statuses.size(), 1u);

    // One account, many addresses: past its share, refused at once.
    for (int i = 2; i <= SignInLane::kChecksPerAccount; ++i) {
        ask(signIn(account(101), "pw", address(i)));
    }
    ask(signIn(account(101), "pw", address(50)));
    EXPECT_EQ(statuses, (std::vector<int>{429, 429}));
    EXPECT_EQ(checks.bodies.size(), size_t(SignInLane::kChecksPerAddress + SignInLane::kChecksPerAccount));

    // Token refreshes and the user's own requests never wait for the lane.
    HttpRequest refresh;
    refresh.method = QStringLiteral("POST");
    refresh.path = QStringLiteral("/token");
    refresh.query = {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    ask(refresh);
    EXPECT_EQ(auth.bodies.size(), 1u);

    // Answered checks give their places back.
    clock.advance(1s);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), SignInLane::kChecksPerAddress + SignInLane::kChecksPerAccount + 1);
    ask(signIn(account(100)));
    ask(signIn(account(101), "pw", address(50)));
    EXPECT_EQ(checks.bodies.size(), size_t(SignInLane::kChecksPerAddress + SignInLane::kChecksPerAccount + 2));
}

TEST_F(SignInLaneTest, AGuessersLockedTriesTakeNoPlaceOfTheAccountsOwner) {
    const std::string owner = account(1);
    const QString guesser = address(66);
    for (int i = 0; i < SignInThrottle::kAccountFromAddress.freeFailures; ++i) {
        throttle.failed(QString::fromStdString(owner), guesser);
    }
    for (int i = 0; i < 2 * SignInLane::kChecksPerAccount; ++i) {
        ask(signIn(owner, "guess", guesser));
    }
    EXPECT_EQ(statuses, std::vector<int>(2 * SignInLane::kChecksPerAccount, 429));
    ask(signIn(owner, "right", address(1)));
    EXPECT_EQ(checks.bodies.size(), 1u);
}

TEST_F(SignInLaneTest, ASignInKeepsOnlyItsTwoFieldsAndOnePastTheirLengthIsRefusedBeforeTheLane) {
    ask(signIn(std::string(1900 * 1024, 'e') + "@x.com"));
    ask(signIn(account(1), std::string(SignInRequest::kMaxPasswordLength + 1, 'p')));
    EXPECT_EQ(statuses, (std::vector<int>{400, 400}));
    EXPECT_TRUE(checks.bodies.empty());

    ask(signIn(account(1), "pw", address(1), Json{{"padding", std::string(SignInRequest::kMaxBodyBytes, 'x')}}));
    EXPECT_EQ(statuses.back(), 400);
    EXPECT_TRUE(checks.bodies.empty());

    ask(signIn(" Person-1@Zelmo.com", "pw", address(1), Json{{"padding", std::string(8 * 1024, 'x')}}));
    ASSERT_EQ(checks.bodies.size(), 1u);
    EXPECT_EQ(Json::parse(checks.bodies[0]), (Json{{"email", account(1)}, {"password", "pw"}}));
}

TEST(SignInPacingTest, OneAccountsChecksFromOneAddressArePacedPastABurstAndNobodyElsesAre) {
    ManualClock clock;
    QuickService auth;
    QuickService checks;
    SignInThrottle throttle(clock);
    SignInLane lane(auth, checks, throttle, clock);
    std::vector<int> statuses;
    const auto ask = [&](const std::string& email, const QString& address) { signInAndNote(lane, signIn(email, "pw", address), statuses); };
    const QString desk = QStringLiteral("10.0.0.1");
    for (int i = 0; i <= SignInLane::kCheckBurst; ++i) {
        ask("script@zelmo.com", desk);
    }
    EXPECT_EQ(checks.asked, SignInLane::kCheckBurst + 1);
    ask("script@zelmo.com", desk);
    EXPECT_EQ(checks.asked, SignInLane::kCheckBurst + 1) << "past its burst, a check waits its turn";
    ask("script@zelmo.com", QStringLiteral("10.0.0.2"));
    ask("colleague@zelmo.com", desk);
    EXPECT_EQ(checks.asked, SignInLane::kCheckBurst + 3) << "the same account elsewhere and another account here wait for nothing";
    clock.advance(std::chrono::milliseconds(1000 / SignInLane::kChecksPerSecond));
    EXPECT_EQ(checks.asked, SignInLane::kCheckBurst + 4);

    // Checks that would wait past the longest wait are refused; those within it are made in turn.
    const int withinWait = int(SignInLane::kLongestWait.count()) * SignInLane::kChecksPerSecond;
    statuses.clear();
    for (int i = 0; i < 2 * withinWait; ++i) {
        ask("script@zelmo.com", desk);
    }
    EXPECT_EQ(statuses, std::vector<int>(withinWait, 429));
    clock.advance(SignInLane::kLongestWait);
    EXPECT_EQ(checks.asked, SignInLane::kCheckBurst + 4 + withinWait);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), withinWait);
}

// The password checks' queue keeps callers without a user (by address) apart from signed-in users: an
// account signing in where it signed in before queues with the users, so strangers' guesses from any
// number of addresses never crowd it out; the same account from a new address, and strangers, queue by
// address.
TEST(SignInPacingTest, AnAccountsOwnMachineQueuesApartFromStrangers) {
    ManualClock clock;
    QuickService auth;
    QuickService checks;
    SignInThrottle throttle(clock);
    SignInLane lane(auth, checks, throttle, clock);
    std::vector<int> statuses;
    const QString desk = QStringLiteral("10.0.0.1");
    throttle.succeeded(QStringLiteral("owner@zelmo.com"), desk);
    for (const QString& address : {QStringLiteral("10.9.0.1"), QStringLiteral("10.9.0.2")}) {
        throttle.failed(QStringLiteral("owner@zelmo.com"), address);
        signInAndNote(lane, signIn("owner@zelmo.com", "guess", address), statuses);
    }
    signInAndNote(lane, signIn("owner@zelmo.com", "pw", desk), statuses);
    signInAndNote(lane, signIn("someone@zelmo.com", "pw", desk), statuses);
    EXPECT_EQ(checks.callers, (std::vector<std::pair<QString, bool>>{{QStringLiteral("10.9.0.1"), false},
                                                                      {QStringLiteral("10.9.0.2"), false},
                                                                      {QStringLiteral("sign-in:owner@zelmo.com"), true},
                                                                      {desk, false}}));
}

TEST(SignInThrottleTest, TheGuessersAddressIsLockedForTheAccountAndItsOwnerElsewhereIsNot) {
    ManualClock clock;
    SignInThrottle throttle(clock);
    const QString owner = QStringLiteral("owner@zelmo.com");
    const QString guesser = QStringLiteral("198.51.100.7");
    const QString desk = QStringLiteral("10.0.0.5");
    for (int i = 0; i < SignInThrottle::kAccountFromAddress.freeFailures; ++i) {
        ASSERT_TRUE(throttle.allows(owner, guesser)) << i;
        throttle.failed(owner, guesser);
    }
    EXPECT_FALSE(throttle.allows(owner, guesser));
    EXPECT_TRUE(throttle.allows(owner, desk)) << "a right password from another address is still checked";
    EXPECT_TRUE(throttle.allows(QStringLiteral("someone-else@zelmo.com"), guesser));

    // The lock starts at a second and doubles with each further failure, up to its cap.
    const auto lockLasts = [&](std::chrono::milliseconds expected) {
        clock.advance(expected - 1ms);
        const bool stillLocked = !throttle.allows(owner, guesser);
        clock.advance(1ms);
        return stillLocked && throttle.allows(owner, guesser);
    };
    EXPECT_TRUE(lockLasts(1s));
    throttle.failed(owner, guesser);
    EXPECT_TRUE(lockLasts(2s));
    for (int i = 0; i < 20; ++i) {
        throttle.failed(owner, guesser);
    }
    EXPECT_TRUE(lockLasts(SignInThrottle::kAccountFromAddress.longestLock));

    // A right password clears the count of its address.
    throttle.succeeded(owner, guesser);
    EXPECT_TRUE(throttle.allows(owner, guesser));
}

TEST(SignInThrottleTest, AnAccountOrAddressGuessedAtWidelyIsLockedBrieflyExceptWhereTheAccountSignedInBefore) {
    ManualClock clock;
    SignInThrottle throttle(clock);
    const QString owner = QStringLiteral("owner@zelmo.com");
    const QString desk = QStringLiteral("10.0.0.5");
    const QString office = QStringLiteral("10.0.0.1");
    throttle.succeeded(owner, desk);
    throttle.succeeded(QStringLiteral("colleague@zelmo.com"), office);

    // One account from many addresses, a failure each.
    for (int i = 0; i < SignInThrottle::kAccount.freeFailures; ++i) {
        throttle.failed(owner, QStringLiteral("203.0.113.%1").arg(i));
    }
    EXPECT_FALSE(throttle.allows(owner, QStringLiteral("192.0.2.200")));
    EXPECT_TRUE(throttle.allows(owner, desk));
    clock.advance(SignInThrottle::kFirstLock);
    EXPECT_TRUE(throttle.allows(owner, QStringLiteral("192.0.2.200"))) << "the first lock is short";

    // Many accounts from one address (an office's): its people who signed in there still do.
    for (int i = 0; i < SignInThrottle::kAddress.freeFailures; ++i) {
        throttle.failed(QStringLiteral("guess-%1@zelmo.com").arg(i), office);
    }
    EXPECT_FALSE(throttle.allows(QStringLiteral("newcomer@zelmo.com"), office));
    EXPECT_TRUE(throttle.allows(QStringLiteral("colleague@zelmo.com"), office));
    clock.advance(SignInThrottle::kFirstLock);
    EXPECT_TRUE(throttle.allows(QStringLiteral("newcomer@zelmo.com"), office));
}

TEST(SignInThrottleTest, CountsForgetFailuresSoMistakesNowAndThenNeverLockAndSpentOnesAreDropped) {
    ManualClock clock;
    SignInThrottle throttle(clock);
    // An office's people mistyping a password a minute, all day.
    const QString office = QStringLiteral("10.0.0.1");
    for (int i = 0; i < 8 * 60; ++i) {
        const QString someone = QStringLiteral("person-%1@zelmo.com").arg(i % 150);
        ASSERT_TRUE(throttle.allows(someone, office)) << i;
        throttle.failed(someone, office);
        clock.advance(1min);
    }

    for (int i = 0; i < 1000; ++i) {
        throttle.failed(QStringLiteral("random-%1@example.com").arg(i), QStringLiteral("198.51.100.%1").arg(i % 200));
    }
    throttle.succeeded(QStringLiteral("owner@zelmo.com"), QStringLiteral("10.0.0.5"));
    EXPECT_GT(throttle.remembered(), 2000);
    clock.advance(1h);
    throttle.allows(QStringLiteral("owner@zelmo.com"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(throttle.remembered(), 1) << "only the owner's known address is kept";
}

}  // namespace
