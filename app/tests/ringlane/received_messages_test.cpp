/*
 * Pins down how incoming signalling frames are turned into typed messages: which keys are checked,
 * which may be missing and which input raises VertoParseError. Requests go through
 * ReceivedMessage, which reads one params object into several optional views, while replies go
 * through ReceivedResult, which has its own rule for ids. The tests feed JSON in directly, so no
 * socket or client is involved.
 */
#include "ringlane/model/verto/receive/receive_bye_message.h"
#include "ringlane/model/verto/receive/received_message.h"
#include "ringlane/model/verto/receive/received_result.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/utils/verto_parse_error.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

// Builds a full request frame with the integer id 1. The method defaults to an invite, so tests
// that leave it out also show that the views are filled without regard to the method.
Json request(Json params, const char* method = "telnyx_rtc.invite") {
    return Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", std::move(params)}};
}

struct StrictCase {
    const char* name;
    Json frame;
    bool parses;
};

// The one "params" object is read as every view, so a key of any view with the wrong type fails the
// whole request, whatever its method.
TEST(ReceivedMessageParsing, IsStrictAboutTheTypeOfEveryKnownKey) {
    // Null and unknown keys are accepted, but a known key with the wrong type is refused even
    // where the method has no use for it, such as "state" on a ping. The ai_conversation keys are
    // the exception: the same text "item" fails under that method and passes under a ping.
    const std::vector<StrictCase> cases{
        {"well-formed invite", request({{"callID", "c"}, {"sdp", "v=0"}, {"caller_id_number", "+1"}}), true},
        {"unknown keys are ignored", request({{"callID", "c"}, {"whatever", {1, 2}}}), true},
        {"null reads as absent", request({{"callID", nullptr}, {"sipCode", nullptr}}), true},
        {"integer id kept", request(Json::object()), true},
        {"callID as number", request({{"callID", 5}}), false},
        {"sdp as object", request({{"sdp", Json::object()}}), false},
        {"state as number on a ping", request({{"state", 1}}, "telnyx_rtc.ping"), false},
        {"sipCode as text", request({{"sipCode", "200"}}), false},
        {"causeCode as decimal", request({{"causeCode", 16.5}}), false},
        {"reattached_sessions as object", request({{"reattached_sessions", Json::object()}}), false},
        {"variables as text", request({{"variables", "x"}}), false},
        {"variable as number", request({{"variables", {{"Event-Name", 3}}}}), false},
        {"dialogParams as list", request({{"dialogParams", Json::array()}}), false},
        {"dialog flag as text", request({{"dialogParams", {{"audio", "true"}}}}), false},
        {"custom header not an object", request({{"dialogParams", {{"custom_headers", {"x"}}}}}), false},
        {"params as list", request(Json::array()), false},
        {"method as number", Json{{"method", 7}}, false},
        {"voice_sdk_id as number", Json{{"method", "telnyx_rtc.ping"}, {"voice_sdk_id", 3}}, false},
        {"ai delta as number", request({{"type", "response.text.delta"}, {"delta", 1}}, "ai_conversation"), false},
        {"ai item as text", request({{"item", "x"}}, "ai_conversation"), false},
        {"ai keys unread for other methods", request({{"item", "x"}}, "telnyx_rtc.ping"), true},
    };
    // The case name is added to the failure message, since the cases share the same two
    // assertions.
    for (const StrictCase& c : cases) {
        if (c.parses) {
            EXPECT_NO_THROW(ReceivedMessage::fromJson(c.frame)) << c.name;
        } else {
            EXPECT_THROW(ReceivedMessage::fromJson(c.frame), VertoParseError) << c.name;
        }
    }
}

TEST(ReceivedMessageParsing, ReadsEveryViewOfOneParamsObject) {
    const ReceivedMessage invite = ReceivedMessage::fromJson(
        Json{{"jsonrpc", "2.0"}, {"id", "x-1"}, {"method", "telnyx_rtc.invite"}, {"voice_sdk_id", "v-1"},
             {"params", {{"callID", "c-9"}, {"caller_id_name", "Ann"}, {"dialogParams", {{"callID", "c-9"}}}}}});
    // Stops the test here if a view is missing, because the lines below dereference the optionals.
    ASSERT_TRUE(invite.inviteParams && invite.byeParams && invite.stateParams && invite.reattachedParams);
    EXPECT_EQ(invite.inviteParams->callID, QStringLiteral("c-9"));
    EXPECT_EQ(invite.byeParams->callID, QStringLiteral("c-9"));
    EXPECT_EQ(invite.dialogParams->callID, QStringLiteral("c-9"));
    EXPECT_EQ(invite.id, Json("x-1"));
    EXPECT_EQ(invite.voiceSdkId, QStringLiteral("v-1"));

    // A null params is treated like a missing one: parsing succeeds and the views stay unset
    // instead of being filled with empty values.
    const ReceivedMessage bare = ReceivedMessage::fromJson(Json{{"method", "telnyx_rtc.ping"}, {"params", nullptr}});
    EXPECT_FALSE(bare.inviteParams || bare.byeParams || bare.stateParams || bare.reattachedParams);
}

TEST(ReceivedMessageParsing, ByeCauseComesFromTheCauseCodeOnly) {
    // Returns the bye view by value, because the message it belongs to is a temporary that is gone
    // when the lambda returns.
    const auto bye = [](Json params) { return *ReceivedMessage::fromJson(request(std::move(params))).byeParams; };
    // The code and the text disagree on purpose: 487 gives ORIGINATOR_CANCEL although the frame
    // says NORMAL_CLEARING. A missing code and an unlisted one such as 99 both end as
    // UNKNOWN_CAUSE.
    EXPECT_EQ(bye({{"causeCode", 487}, {"cause", "NORMAL_CLEARING"}}).derivedCause(), QStringLiteral("ORIGINATOR_CANCEL"));
    const ReceiveByeParams none = bye({{"callID", "c"}});
    EXPECT_EQ(none.derivedCause(), QStringLiteral("UNKNOWN_CAUSE"));
    EXPECT_FALSE(none.causeCode);
    EXPECT_EQ(bye({{"causeCode", 99}}).derivedCause(), QStringLiteral("UNKNOWN_CAUSE"));
}

TEST(ReceivedMessageParsing, ByeTerminationDetailsNeedAnIntegerId) {
    Json frame = request({{"callID", "c"}, {"sipCode", 486}}, "telnyx_rtc.bye");
    EXPECT_EQ(ReceiveByeMessage::fromJson(frame).params->sipCode, 486);
    // Only the id changes, so the same frame is still a valid general message but no longer a
    // valid bye message.
    frame["id"] = "text-id";
    EXPECT_NO_THROW(ReceivedMessage::fromJson(frame));
    EXPECT_THROW(ReceiveByeMessage::fromJson(frame), VertoParseError);
}

TEST(ReceivedMessageParsing, ConversationContentAcceptsTextOrList) {
    // Wraps a value as the content of a conversation item and returns the parsed parts by value,
    // since the parsed message is a temporary. The optionals are dereferenced unchecked, so it
    // needs input for which content is set.
    const auto content = [](Json value) {
        return *ReceivedMessage::fromJson(request({{"item", {{"content", std::move(value)}}}}, "ai_conversation"))
                    .aiConversationParams->item->content;
    };
    // Plain text becomes a list with one part of type "text", so callers can handle both forms as
    // a list.
    const auto text = content("hello");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].type, QStringLiteral("text"));
    EXPECT_EQ(text[0].text, QStringLiteral("hello"));
    // A number is neither text nor a list, yet it yields an empty list instead of an error, unlike
    // most keys tested above.
    EXPECT_TRUE(content(5).empty());
    EXPECT_EQ(content(Json::array({{{"type", "image_url"}, {"image_url", {{"url", "u"}}}}}))[0].imageUrl,
              QStringLiteral("u"));
}

TEST(ReceivedResultParsing, ReadsStateAndErrorsAndRefusesNumericIds) {
    const ReceivedResult reged = ReceivedResult::fromJson(
        Json{{"jsonrpc", "2.0"}, {"id", "u"}, {"result", {{"params", {{"state", "REGED"}, {"call_report_id", "r"}}}}}});
    EXPECT_EQ(reged.resultParams->params->state, QStringLiteral("REGED"));
    EXPECT_EQ(reged.resultParams->params->callReportId, QStringLiteral("r"));

    // An empty error object still counts as an error and gets the defaults, code 0 and no message.
    const ReceivedResult empty = ReceivedResult::fromJson(Json{{"id", "u"}, {"error", Json::object()}});
    EXPECT_EQ(empty.error, (TelnyxSocketError{0, QString()}));

    // A reply id must be text, whereas the requests above may carry an integer. A numeric sessid
    // and a textual error code are refused in the same way.
    EXPECT_THROW(ReceivedResult::fromJson(Json{{"id", 3}, {"result", Json::object()}}), VertoParseError);
    EXPECT_THROW(ReceivedResult::fromJson(Json{{"id", "u"}, {"sessid", 1}, {"result", Json::object()}}), VertoParseError);
    EXPECT_THROW(ReceivedResult::fromJson(Json{{"id", "u"}, {"error", {{"code", "x"}}}}), VertoParseError);
}

TEST(UpdateMediaResponseParsing, RequiresActionCallIdAndSdp) {
    const Json full{{"action", "updateMedia"}, {"callID", "c"}, {"sdp", "v=0"}, {"holdState", "active"}};
    // The round trip includes holdState, which shows that it is written back although it is not
    // among the keys tested as required below.
    EXPECT_EQ(UpdateMediaResponse::fromJson(full).toJson(), full);
    for (const char* key : {"action", "callID", "sdp"}) {
        // Starts from a fresh copy each time, so exactly one key is missing per check.
        Json missing = full;
        missing.erase(key);
        EXPECT_THROW(UpdateMediaResponse::fromJson(missing), VertoParseError) << key;
    }
}

}  // namespace
}  // namespace zelmo::ringlane
