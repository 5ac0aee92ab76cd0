/*
 * Pins down the small value types and helpers of the calling code: how they print, serialise,
 * compare and fall back when fields are missing. The tests build values directly and need no
 * server or event loop. Most stand alone, but the reasons attached to call states live in shared
 * storage, so what one caller sets there is visible to the next.
 */
#include "ringlane/model/call_state.h"
#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/token_config.h"
#include "ringlane/model/tx_ice_server.h"
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/telephony_deployment.h"
#include "ringlane/utils/logging/default_logger.h"
#include "ringlane/utils/random_string.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmo::ringlane {
namespace {

TEST(CallTerminationReason, ReadsAsSipCodeAndReasonOrCause) {
    struct Case {
        CallTerminationReason reason;
        const char* expected;
    };
    // With a SIP code the text is built from it, and a missing reason drops the colon as well.
    // Without one the cause is used, and an empty SIP reason does not get in its way.
    const std::vector<Case> cases{
        {{std::nullopt, std::nullopt, 487, QStringLiteral("Request Terminated")}, "SIP 487: Request Terminated"},
        {{std::nullopt, std::nullopt, 486, std::nullopt}, "SIP 486"},
        {{QStringLiteral("USER_BUSY"), std::nullopt, std::nullopt, std::nullopt}, "USER_BUSY"},
        {{QStringLiteral("NORMAL_CLEARING"), std::nullopt, std::nullopt, QString()}, "NORMAL_CLEARING"},
        {{}, "Unknown reason"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reason.toString(), QString::fromLatin1(c.expected));
    }
}

TEST(CallState, ReasonsAttachOnlyToTheirStatesAndAreSharedByValue) {
    EXPECT_THROW(
        {
            try {
                withNetworkReason(CallState::active, NetworkReason::networkLost);
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Reason can only be set for reconnecting or dropped states");
                // The inner handler checks the message, then throws again, because EXPECT_THROW
                // passes only if the exception leaves its block.
                throw;
            }
        },
        std::logic_error);
    // Dropped takes a network reason but not a termination reason, and passing no reason does not
    // avoid the exception.
    EXPECT_THROW(withTerminationReason(CallState::dropped, std::nullopt), std::logic_error);

    withNetworkReason(CallState::dropped, NetworkReason::networkLost);
    withNetworkReason(CallState::dropped, NetworkReason::networkSwitch);
    // The reason is stored per state and not per call, so the second write replaces the first for
    // whoever reads the dropped state.
    EXPECT_EQ(networkReasonOf(CallState::dropped), NetworkReason::networkSwitch);
}

TEST(TxIceServer, HidesCredentialsAndSerialisesOnlyWhatIsSet) {
    const TxIceServer bare{{QStringLiteral("stun:h:3478")}, std::nullopt, std::nullopt};
    // Unset credentials are left out of the JSON altogether, whereas the printed form shows them
    // as null.
    EXPECT_EQ(bare.toJson().dump(), R"({"urls":["stun:h:3478"]})");
    EXPECT_EQ(bare.toString(), QStringLiteral("TxIceServer(urls: [stun:h:3478], username: null, credential: null)"));

    const TxIceServer turn{{QStringLiteral("turn:h:3478")}, QStringLiteral("user"), QStringLiteral("secret")};
    EXPECT_FALSE(turn.toString().contains(QStringLiteral("secret")));
    // The comma matters: the label "username" itself contains "user", so a search for the bare
    // word would match even when the value is hidden.
    EXPECT_FALSE(turn.toString().contains(QStringLiteral("user,")));
    EXPECT_EQ(turn, (TxIceServer{{QStringLiteral("turn:h:3478")}, QStringLiteral("user"), QStringLiteral("secret")}));
    EXPECT_NE(qHash(turn), qHash(bare));
}

TEST(TxServerConfiguration, ProductionFollowsTheCompiledInDeployment) {
    // The five-server shape of a full deployment is covered with the deployment itself; this build's
    // values may leave STUN and TURN out.
    const TxServerConfiguration production = TxServerConfiguration::production();
    const TelephonyDeployment deployment = TelephonyDeployment::compiledIn();
    EXPECT_EQ(production.iceServers, deployment.iceServers());
    // Compares two booleans, so the test holds for a secure deployment and for a plain one.
    EXPECT_EQ(production.socketUrl().startsWith(QStringLiteral("wss://")), deployment.secure());
}

TEST(TokenConfig, ReconnectionTimeoutDefaultsToOneMinute) {
    TokenConfig config;
    EXPECT_EQ(config.reconnectionTimeoutOrDefault(), std::chrono::seconds(60));
    // The field is in milliseconds: 15000 gives 15 s.
    config.reconnectionTimeout = 15000;
    EXPECT_EQ(config.reconnectionTimeoutOrDefault(), std::chrono::seconds(15));
}

TEST(TelnyxSocketError, MissingFieldsReadAsZeroAndEmpty) {
    EXPECT_EQ(TelnyxSocketError::fromJson(Json::object()), (TelnyxSocketError{0, QString()}));
    EXPECT_EQ(TelnyxSocketError::fromJson(Json{{"code", -32000}, {"message", "m"}}),
              (TelnyxSocketError{-32000, QStringLiteral("m")}));
}

TEST(DefaultLogger, ThresholdsAdmitByPriority) {
    const std::vector<LogLevel> levels{LogLevel::error, LogLevel::warning, LogLevel::debug, LogLevel::info};
    // The two extremes: none rejects even errors, and all admits even debug.
    for (LogLevel level : levels) {
        EXPECT_FALSE(DefaultLogger(LogLevel::none).shouldLog(level));
        EXPECT_TRUE(DefaultLogger(LogLevel::all).shouldLog(level));
    }
    EXPECT_TRUE(DefaultLogger(LogLevel::error).shouldLog(LogLevel::error));
    EXPECT_FALSE(DefaultLogger(LogLevel::error).shouldLog(LogLevel::warning));
    // Together these four checks place error above warning, and info between warning and debug.
    // The list above is not in that order.
    EXPECT_TRUE(DefaultLogger(LogLevel::info).shouldLog(LogLevel::warning));
    EXPECT_FALSE(DefaultLogger(LogLevel::info).shouldLog(LogLevel::debug));
}

TEST(RandomString, IsSixDigits) {
    // Leading zeros are allowed, so the result has to be kept as text: "004217" would lose two
    // digits as a number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(randomString()).hasMatch());
}

}  // namespace
}  // namespace zelmo::ringlane
