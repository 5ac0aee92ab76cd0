/*
 * Checks three small helpers of call setup: rewriting SDP text to announce trickle ICE, bringing
 * ICE candidates into one form and finding their call, and the default audio processing flags.
 * They are called directly with literal input, so each expectation shows the exact text or value
 * that comes out.
 */
#include "ringlane/peer/audio_constraints.h"
#include "ringlane/utils/candidate_utils.h"
#include "ringlane/utils/sdp_utils.h"
#include "ringlane/utils/verto_parse_error.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

struct SdpCase {
    const char* name;
    QString input;
    QString expected;
};

TEST(SdpUtils, AnnouncesTrickleIceOnce) {
    // Lines are split at CRLF, so LF-only text has no separate origin line and comes back
    // unchanged. If an ice-options line exists, the first one decides: it stays if it is exactly
    // trickle and is otherwise replaced whole, which drops "renomination" in the third case.
    // Without one, the new line goes after "o=", and with no "o=" line nothing is added.
    const std::vector<SdpCase> cases{
        {"added after the origin line", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\n",
         "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\na=ice-options:trickle\r\ns=-\r\n"},
        {"first ice-options line already trickle", "v=0\r\na=ice-options:trickle\r\na=ice-options:renomination\r\n",
         "v=0\r\na=ice-options:trickle\r\na=ice-options:renomination\r\n"},
        {"other options replaced whole", "v=0\r\no=x\r\na=ice-options:trickle renomination\r\n",
         "v=0\r\no=x\r\na=ice-options:trickle\r\n"},
        {"LF-only text is one line", "v=0\no=x\ns=-\n", "v=0\no=x\ns=-\n"},
        {"no origin line", "v=0\r\ns=-", "v=0\r\ns=-"},
    };
    for (const SdpCase& c : cases) {
        EXPECT_EQ(SdpUtils::addTrickleIceCapability(c.input, true), c.expected) << c.name;
    }
    // With the flag off the text is returned as it is, even though its origin line would allow the
    // insertion.
    EXPECT_EQ(SdpUtils::addTrickleIceCapability("v=0\r\no=x\r\n", false), QStringLiteral("v=0\r\no=x\r\n"));
}

TEST(CandidateUtils, NormalisesEveryPrefixToTheSameLine) {
    const QString expected = QStringLiteral("candidate:1 1 udp 2122 10.0.0.1 5000 typ host");
    for (const QString& input : {QStringLiteral("a=candidate:1 1 udp 2122 10.0.0.1 5000 typ host"), expected,
                                 QStringLiteral("1 1 udp 2122 10.0.0.1 5000 typ host")}) {
        const QString once = CandidateUtils::normalizeCandidateString(input);
        EXPECT_EQ(once, expected);
        // Normalising twice must change nothing, or a candidate passing through two layers would
        // gain a second prefix.
        EXPECT_EQ(CandidateUtils::normalizeCandidateString(once), expected);
    }
}

TEST(CandidateUtils, FindsTheCallOfARemoteCandidate) {
    EXPECT_EQ(CandidateUtils::extractCallIdFromCandidate(Json{{"callID", "top"}, {"dialogParams", {{"callId", "d"}}}}),
              QStringLiteral("top"));
    // A top-level callID of the wrong type is skipped rather than refused, and the search moves on
    // to dialogParams.
    EXPECT_EQ(CandidateUtils::extractCallIdFromCandidate(Json{{"callID", 3}, {"dialogParams", {{"callId", "d"}}}}),
              QStringLiteral("d"));
    // Inside dialogParams only the spelling "callId" is found, unlike the top level, which uses
    // "callID".
    EXPECT_FALSE(CandidateUtils::extractCallIdFromCandidate(Json{{"dialogParams", {{"callID", "upper"}}}}));
    EXPECT_FALSE(CandidateUtils::extractCallIdFromCandidate(Json{{"dialogParams", nullptr}}));
    EXPECT_THROW(CandidateUtils::extractCallIdFromCandidate(Json{{"dialogParams", "x"}}), VertoParseError);

    // A key that is present with null satisfies the check; a key that is absent, like
    // sdpMLineIndex below, does not.
    EXPECT_TRUE(CandidateUtils::hasRequiredCandidateFields(
        Json{{"candidate", "c"}, {"sdpMid", nullptr}, {"sdpMLineIndex", 0}}));
    EXPECT_FALSE(CandidateUtils::hasRequiredCandidateFields(Json{{"candidate", "c"}, {"sdpMid", "0"}}));
}

TEST(AudioConstraints, DefaultsToAllProcessingOn) {
    // Compares the dumped text, so the order of the keys is fixed along with their values.
    EXPECT_EQ(AudioConstraints().toMap().dump(),
              R"({"echoCancellation":true,"noiseSuppression":true,"autoGainControl":true})");
    EXPECT_EQ(AudioConstraints(), (AudioConstraints{true, true, true}));
    EXPECT_NE(AudioConstraints(), (AudioConstraints{true, false, true}));
}

}  // namespace
}  // namespace zelmo::ringlane
