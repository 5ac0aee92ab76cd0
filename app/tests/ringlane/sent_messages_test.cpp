/*
 * Fixes the exact JSON text of the messages the client sends, including key order, nulls and
 * left-out keys. Requests are built inside a table of cases, passed through golden(), which checks
 * the random id and replaces it with a placeholder, and compared with a literal. Replies have no
 * random id and are compared as encoded. A changed field order or default in a message class
 * therefore fails here.
 */
#include "ringlane/model/verto/send/attach_call_message.h"
#include "ringlane/model/verto/send/candidate_message.h"
#include "ringlane/model/verto/send/dtmf_info_message.h"
#include "ringlane/model/verto/send/end_of_candidates_message.h"
#include "ringlane/model/verto/send/gateway_request_message.h"
#include "ringlane/model/verto/send/invite_answer_message.h"
#include "ringlane/model/verto/send/login_message.h"
#include "ringlane/model/verto/send/modify_message.h"
#include "ringlane/model/verto/send/pong_message.h"
#include "ringlane/model/verto/send/ringing_ack_message.h"
#include "ringlane/model/verto/send/send_bye_message.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace zelmo::ringlane {
namespace {

// Accepts only text that parses as a random (version 4) UUID of the standard variant. The type is
// checked first because get<std::string>() throws on any other JSON type, and text that does not
// parse yields a null UUID.
bool isUuidV4(const Json& id) {
    if (!id.is_string()) {
        return false;
    }
    const QUuid uuid = QUuid::fromString(QString::fromStdString(id.get<std::string>()));
    return !uuid.isNull() && uuid.version() == QUuid::Random && uuid.variant() == QUuid::DCE;
}

// The wire text with the request id replaced, so key order and every value are compared at once.
std::string golden(const VertoRequest& request) {
    Json json = request.toJson();
    // Has to run before the id is overwritten below.
    EXPECT_TRUE(isUuidV4(json["id"])) << json["id"].dump();
    // Ties the encoded text to toJson(), so the comparison made on the JSON object also holds for
    // what encode() produces.
    EXPECT_EQ(Json::parse(request.encode().toStdString()), json);
    json["id"] = "<uuid>";
    return json.dump();
}

// The arguments are, in order, call id, caller name, caller number, client state and destination
// number, as kCallDialog shows.
DialogParams callDialog() {
    return DialogParams::forCall(QStringLiteral("c-1"), QStringLiteral("Agent"), QStringLiteral("+15550100"),
                                 QStringLiteral("eyJ9"), QStringLiteral("+15550199"));
}

// Differs from callDialog() in two ways that show on the wire. Its client state is itself JSON
// text, so its quotes appear escaped, and its custom headers are unset, which drops the
// "custom_headers" key instead of writing an empty list.
DialogParams heldDialog() {
    DialogParams dialog = DialogParams::forCall(QStringLiteral("c-1"), QStringLiteral("Agent"),
                                                QStringLiteral("+15550100"), QStringLiteral(R"({"client_call_id":"x"})"),
                                                QStringLiteral("+15550199"));
    dialog.customHeaders.reset();
    return dialog;
}

const std::string kCallDialog =
    R"({"attach":false,"audio":true,"callID":"c-1","caller_id_name":"Agent","caller_id_number":"+15550100",)"
    R"("clientState":"eyJ9","destination_number":"+15550199","remote_caller_id_name":"","screenShare":false,)"
    R"("useStereo":false,"userVariables":[],"custom_headers":[],"video":false})";
const std::string kHeldDialog =
    R"({"attach":false,"audio":true,"callID":"c-1","caller_id_name":"Agent","caller_id_number":"+15550100",)"
    R"("clientState":"{\"client_call_id\":\"x\"}","destination_number":"+15550199","remote_caller_id_name":"",)"
    R"("screenShare":false,"useStereo":false,"userVariables":[],"video":false})";

// The message is built by a function rather than stored, so golden() runs its own checks only when
// the loop reaches the case.
struct GoldenCase {
    const char* name;
    std::function<std::string()> wire;
    std::string expected;
};

TEST(SentMessages, EveryRequestMatchesItsWireLayout) {
    // The dialog objects do not share one spelling: bye uses "callId", while the candidate
    // messages and the full dialogs use "callID". A bye depends on the call state, with cause 17
    // USER_BUSY while ringing and 16 NORMAL_CLEARING while held. A candidate without mid or index
    // is sent with "0" and 0. The attach-calls request has its own key order, with the method
    // first and jsonrpc last.
    const std::vector<GoldenCase> cases{
        {"token login", [] { return golden(LoginMessage::tokenLogin("tok", "sess")); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"login","params":{"login":null,"login_token":"tok",)"
         R"("loginParams":{"attach_call":"true"},"passwd":null,"sessid":"sess","User-Agent":"desktop-4.4.0"}})"},
        {"decline login", [] { return golden(LoginMessage::declineLogin("tok", "sess", QStringLiteral("push"))); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"login","params":{"login":null,"login_token":"tok",)"
         R"("loginParams":{"decline_push":"true"},"passwd":null,"sessid":"sess","userVariables":)"
         R"({"push_device_token":"push","push_notification_provider":"ios","push_notification_environment":"production"},)"
         R"("User-Agent":"desktop-4.4.0"}})"},
        {"invite",
         [] {
             // The missing device token leaves out the "answered_device_token" key altogether; it
             // is not written as null.
             return golden(InviteAnswerMessage(InviteAnswerMessage::Kind::invite,
                                               InviteParams{callDialog(), "offer", "sess", true, std::nullopt}));
         },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.invite","params":{"dialogParams":)" + kCallDialog +
             R"(,"sdp":"offer","sessid":"sess","User-Agent":"desktop-4.4.0","trickle":true}})"},
        {"attach with device token",
         [] {
             // The same parameter type serves this message: only the kind changes the method name,
             // and the device token is appended as the last key.
             return golden(InviteAnswerMessage(InviteAnswerMessage::Kind::attach,
                                               InviteParams{callDialog(), "answer", "123456", false, QStringLiteral("dt")}));
         },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.attach","params":{"dialogParams":)" + kCallDialog +
             R"(,"sdp":"answer","sessid":"123456","User-Agent":"desktop-4.4.0","trickle":false,"answered_device_token":"dt"}})"},
        {"bye while ringing", [] { return golden(SendByeMessage::forState("c-1", "sess", CallState::ringing)); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.bye","params":{"cause":"USER_BUSY","causeCode":17,)"
         R"("dialogParams":{"callId":"c-1"},"sessid":"sess"}})"},
        {"bye while held", [] { return golden(SendByeMessage::forState("c-1", "sess", CallState::held)); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.bye","params":{"cause":"NORMAL_CLEARING","causeCode":16,)"
         R"("dialogParams":{"callId":"c-1"},"sessid":"sess"}})"},
        {"hold", [] { return golden(ModifyMessage(ModifyParams{"hold", heldDialog(), "sess", std::nullopt})); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.modify","params":{"action":"hold","dialogParams":)" +
             kHeldDialog + R"(,"sessid":"sess"}})"},
        {"media update",
         [] {
             // A dialog for a media update knows only the call id, so most other fields are
             // written as null. The exceptions are custom_headers, which stays an empty list, and
             // userVariables, which is left out. The SDP follows sessid, and the key is missing in
             // the hold case, where no SDP is given.
             return golden(ModifyMessage(ModifyParams{"updateMedia", DialogParams::forMediaUpdate("c-1"), "s2",
                                                      QStringLiteral("restart")}));
         },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.modify","params":{"action":"updateMedia","dialogParams":)"
         R"({"attach":null,"audio":null,"callID":"c-1","caller_id_name":null,"caller_id_number":null,"clientState":null,)"
         R"("destination_number":null,"remote_caller_id_name":null,"screenShare":null,"useStereo":null,)"
         R"("custom_headers":[],"video":null},"sessid":"s2","sdp":"restart"}})"},
        {"dtmf", [] { return golden(DtmfInfoMessage(InfoParams{heldDialog(), "12#", "sess"})); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.info","params":{"dialogParams":)" + kHeldDialog +
             R"(,"dtmf":"12#","sessid":"sess"}})"},
        {"candidate without mid or index",
         [] { return golden(CandidateMessage(CandidateParams{"c-1", "candidate:1 1 udp", std::nullopt, std::nullopt})); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.candidate","params":{"dialogParams":{"callID":"c-1"},)"
         R"("candidate":"candidate:1 1 udp","sdpMid":"0","sdpMLineIndex":0}})"},
        {"end of candidates", [] { return golden(EndOfCandidatesMessage("c-1")); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.endOfCandidates","params":{"dialogParams":{"callID":"c-1"}}})"},
        {"gateway state", [] { return golden(GatewayRequestMessage()); },
         R"({"id":"<uuid>","jsonrpc":"2.0","method":"telnyx_rtc.gatewayState","params":{}})"},
        {"attach calls", [] { return golden(AttachCallMessage()); },
         R"({"method":"telnyx_rtc.attachCalls","id":"<uuid>","params":{"userVariables":)"
         R"({"push_notification_environment":"production","push_notification_provider":"ios"}},"jsonrpc":"2.0"})"},
    };
    for (const GoldenCase& c : cases) {
        EXPECT_EQ(c.wire(), c.expected) << c.name;
    }
}

TEST(SentMessages, RepliesEchoTheRequestIdUnchanged) {
    // The id keeps its JSON type: 42 must go back as a number and "p-7" as text, or the other side
    // could not match the reply to its request.
    EXPECT_EQ(PongMessage(Json(42), "sess").encode().toStdString(),
              R"({"jsonrpc":"2.0","id":42,"result":{"message":"PONG","sessid":"sess"}})");
    EXPECT_EQ(PongMessage(Json("p-7"), "sess").encode().toStdString(),
              R"({"jsonrpc":"2.0","id":"p-7","result":{"message":"PONG","sessid":"sess"}})");
    EXPECT_EQ(RingingAckMessage(Json(9)).encode().toStdString(),
              R"({"jsonrpc":"2.0","id":9,"result":{"method":"telnyx_rtc.ringing"}})");
}

TEST(SentMessages, ConsecutiveRequestsCarryFreshIds) {
    // Each object draws its own id when it is created, so two otherwise equal requests can still
    // be told apart.
    const GatewayRequestMessage first;
    const GatewayRequestMessage second;
    EXPECT_NE(first.id(), second.id());
}

TEST(SentMessages, CustomHeadersKeepInsertionOrderAndRoundTrip) {
    DialogParams dialog = callDialog();
    // The names are in reverse alphabetical order on purpose, so a container that sorts its keys
    // would fail the check below.
    dialog.customHeaders = DialogParams::Headers{{"X-B", "2"}, {"X-A", "1"}};
    const Json json = dialog.toJson();
    EXPECT_EQ(json["custom_headers"].dump(), R"([{"name":"X-B","value":"2"},{"name":"X-A","value":"1"}])");
    // Reading the JSON back and writing it again must give the same object, which covers the other
    // dialog fields as well as the headers.
    EXPECT_EQ(DialogParams::fromJson(json).toJson(), json);
}

}  // namespace
}  // namespace zelmo::ringlane
