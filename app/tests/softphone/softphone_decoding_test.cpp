/*
 * Checks how backend replies and rows become the softphone's domain values, from literal JSON and
 * without a server. Each test parses a text, hands it to a static factory and compares fields or
 * the whole value. Together they fix the rule that an optional field may be missing or null, while
 * a wrong type or a missing required field throws.
 */
#include "core/errors/app_failure.h"
#include "features/softphone/domain/caller_id_option.h"
#include "features/softphone/domain/inbound_invitation.h"
#include "features/softphone/domain/outbound_intent.h"
#include "features/softphone/domain/webrtc_credentials.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

// The text must be valid JSON: inside EXPECT_ANY_THROW a parse error would pass for the rejection
// being tested.
Json parsed(const char* text) { return Json::parse(text); }

TEST(WebrtcCredentials, DecodesTheTokenReply) {
    const struct {
        const char* reply;
        // Missing and null both give 600, and 3599.9 is cut to 3599, not rounded. 1e300 does not
        // fit a qint64, so the range has to be applied before the conversion to an integer.
        qint64 expiresIn;
        QString name;
        std::optional<QString> number;
        bool inbound;
    } cases[] = {
        {R"({"token":"t"})", 600, QString(), std::nullopt, false},
        {R"({"token":"t","expires_in":3599.9,"caller_id_name":"Desk","caller_id_number":"+12125550111","can_receive_inbound":true})",
         3599, QStringLiteral("Desk"), QStringLiteral("+12125550111"), true},
        {R"({"token":"t","expires_in":null,"caller_id_number":null})", 600, QString(), std::nullopt, false},
        // Lifetimes outside a day either way are clamped, never overflowed.
        {R"({"token":"t","expires_in":1e300})", 86400, QString(), std::nullopt, false},
        {R"({"token":"t","expires_in":-5})", 0, QString(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        const WebrtcCredentials credentials = WebrtcCredentials::fromReply(parsed(c.reply));
        EXPECT_EQ(credentials.token, QStringLiteral("t")) << c.reply;
        EXPECT_EQ(credentials.expiresIn, c.expiresIn) << c.reply;
        EXPECT_EQ(credentials.callerIdName, c.name) << c.reply;
        EXPECT_EQ(credentials.callerIdNumber, c.number) << c.reply;
        EXPECT_EQ(credentials.canReceiveInbound, c.inbound) << c.reply;
    }
}

TEST(SoftphoneReplies, MalformedRepliesFailWithTheGenericText) {
    // Text is not converted to numbers or flags: "600" and "yes" are rejected like any other wrong
    // type.
    const char* tokenReplies[] = {R"([])", R"({})", R"({"token":5})", R"({"token":"t","expires_in":"600"})",
                                  R"({"token":"t","can_receive_inbound":"yes"})", R"({"token":"t","caller_id_name":1})"};
    for (const char* reply : tokenReplies) {
        EXPECT_ANY_THROW(WebrtcCredentials::fromReply(parsed(reply))) << reply;
    }
    // An empty object is absent from this list because it decodes to an intent without a call log
    // id.
    const char* intentReplies[] = {R"("ok")", R"({"call_log_id":1})", R"({"contact":"Ada"})", R"({"to_number":7})"};
    for (const char* reply : intentReplies) {
        EXPECT_ANY_THROW(OutboundIntent::fromReply(parsed(reply))) << reply;
    }
    // Unlike an outbound intent, an invitation cannot do without `call_log_id`, so here the empty
    // object throws.
    const char* inviteReplies[] = {R"({})", R"({"call_log_id":"l","from_number":2})", R"({"call_log_id":"l","contact":[]})"};
    for (const char* reply : inviteReplies) {
        EXPECT_ANY_THROW(InboundInvitation::fromReply(parsed(reply), QStringLiteral("+1"))) << reply;
    }
    try {
        WebrtcCredentials::fromReply(parsed("{}"));
        FAIL();
    } catch (...) {
        // Comparing with the failure made from an arbitrary runtime_error pins the generic text
        // without spelling it out, and shows that decoding details stay out of the message.
        EXPECT_EQ(AppFailure::from(std::current_exception()).message(), AppFailure::from(std::runtime_error("x")).message());
    }
}

TEST(OutboundIntent, DecodesTheIntentReply) {
    EXPECT_EQ(OutboundIntent::fromReply(parsed(R"({})")), (OutboundIntent{std::nullopt, QString(), std::nullopt}));
    EXPECT_EQ(OutboundIntent::fromReply(parsed(R"({"call_log_id":"l","from_number":"+12125550100","to_number":"+12125550101","contact":null})")),
              (OutboundIntent{QStringLiteral("l"), QStringLiteral("+12125550100"), std::nullopt}));
    // Only the contact's name is expected in an outbound intent; the invitation below keeps the
    // contact's id as well.
    EXPECT_EQ(OutboundIntent::fromReply(parsed(R"({"call_log_id":"l","contact":{"id":"c","full_name":"Ada Answers"}})")),
              (OutboundIntent{QStringLiteral("l"), QString(), QStringLiteral("Ada Answers")}));
}

TEST(InboundInvitation, DecodesTheInviteReply) {
    // The second argument is the fallback caller number: it is used here because the reply has no
    // `from_number`, while the next reply's own number wins over "+1".
    EXPECT_EQ(InboundInvitation::fromReply(parsed(R"({"call_log_id":"l"})"), QStringLiteral("+12125550108")),
              (InboundInvitation{QStringLiteral("l"), QStringLiteral("+12125550108"), std::nullopt, std::nullopt}));
    EXPECT_EQ(InboundInvitation::fromReply(parsed(R"({"call_log_id":"l","from_number":"+12125550107","contact":{"id":"c","full_name":"Olga"}})"),
                                           QStringLiteral("+1")),
              (InboundInvitation{QStringLiteral("l"), QStringLiteral("+12125550107"), QStringLiteral("c"), QStringLiteral("Olga")}));
}

TEST(CallerIdOption, DecodesANumberRow) {
    EXPECT_EQ(CallerIdOption::fromRow(parsed(R"({"id":"n","phone_number":"+12125550111","caller_id_name":null,"assigned_user_id":"u"})")),
              (CallerIdOption{QStringLiteral("n"), std::nullopt, QStringLiteral("+12125550111")}));
    // A null `caller_id_name` is accepted above, but a row without `phone_number` is not.
    EXPECT_ANY_THROW(CallerIdOption::fromRow(parsed(R"({"id":"n"})")));
}

}  // namespace
}  // namespace zelmo
