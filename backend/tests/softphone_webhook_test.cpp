// The provider's call events moving call logs on the running gateway ("telnyx-voice-webhook").
#include "backend_client.h"
#include "scoped_secret.h"
#include "signed_webhook.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SignedWebhook;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

class SoftphoneWebhookTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        backend.resetDemoLines();
    }

    // An outbound call the softphone registered and the provider announced: its call log id; the
    // call-control id goes to `controlId`.
    QString announcedOutboundCall(std::string& controlId) {
        const QString clientCallId = SoftphoneBackend::newUuid();
        const QString id = QString::fromStdString(
            backend.invoke("register-outbound-intent", {{"client_call_id", clientCallId.toStdString()}, {"to_number", "+12125550101"}}, "agent")
                .json()["call_log_id"]
                .get<std::string>());
        controlId = "v3:" + SoftphoneBackend::newUuid().toStdString();
        const QByteArray state = QByteArray::fromStdString(Json{{"client_call_id", clientCallId.toStdString()}}.dump()).toBase64();
        EXPECT_EQ(hooks.voiceEvent("call.initiated", {{"call_control_id", controlId},
                                                      {"call_leg_id", "leg-1"},
                                                      {"call_session_id", "session-1"},
                                                      {"direction", "outgoing"},
                                                      {"from", "+12125550111"},
                                                      {"to", "+12125550101"},
                                                      {"state", "bridging"},
                                                      {"client_state", state.toStdString()}}),
                  200);
        return id;
    }
    static Json inbound(const std::string& controlId, const char* to, const char* from = "+12125550108") {
        return {{"call_control_id", controlId}, {"call_leg_id", "leg-" + controlId}, {"call_session_id", "s-" + controlId},
                {"direction", "incoming"}, {"from", from}, {"to", to}, {"state", "parked"}};
    }
    static std::string newControlId() { return "v3:" + SoftphoneBackend::newUuid().toStdString(); }
    Json byControlId(const std::string& controlId) const {
        return backend.row(QStringLiteral("select * from call_logs where telnyx_call_control_id = '%1'").arg(QString::fromStdString(controlId)));
    }

    BackendClient client;
    SoftphoneBackend backend{client};
    const QByteArray webhookKey = "whk-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret{QStringLiteral("TELNYX_WEBHOOK_KEY"), webhookKey};
    const SignedWebhook hooks{client, webhookKey};
};

TEST_F(SoftphoneWebhookTest, EventsMoveAnOutboundCallForwardOnly) {
    std::string controlId;
    const QString id = announcedOutboundCall(controlId);
    Json row = backend.callLog(id);
    EXPECT_EQ(row["telnyx_call_control_id"], controlId);
    EXPECT_EQ(row["telnyx_leg_id"], "leg-1");
    EXPECT_EQ(row["telnyx_session_id"], "session-1");
    EXPECT_EQ(row["status"], "initiating");

    // Later events carry only the call-control id.
    const Json ids{{"call_control_id", controlId}};
    const auto statusAfter = [&](const char* type, Json payload = Json::object()) {
        payload.update(ids);
        EXPECT_EQ(hooks.voiceEvent(type, payload), 200) << type;
        return backend.callLog(id)["status"].get<std::string>();
    };
    EXPECT_EQ(statusAfter("call.ringing"), "ringing");
    EXPECT_EQ(statusAfter("call.answered"), "answered");
    EXPECT_FALSE(backend.callLog(id)["answered_at"].is_null());
    EXPECT_EQ(statusAfter("call.ringing"), "answered");
    EXPECT_EQ(statusAfter("call.initiated"), "answered");
    EXPECT_EQ(statusAfter("call.hangup", {{"hangup_cause", "normal_clearing"}}), "completed");
    row = backend.callLog(id);
    EXPECT_EQ(row["hangup_cause"], "normal_clearing");
    EXPECT_FALSE(row["ended_at"].is_null());
    EXPECT_GE(row["talk_time_seconds"].get<int>(), 0);
    EXPECT_EQ(statusAfter("call.answered"), "completed");
    EXPECT_EQ(statusAfter("call.hangup", {{"hangup_cause", "user_busy"}}), "completed");
    EXPECT_EQ(backend.callLog(id), row);
}

TEST_F(SoftphoneWebhookTest, UnansweredCallsEndAsTheProvidersCauseSays) {
    const std::pair<const char*, const char*> causes[] = {
        {"user_busy", "busy"}, {"call_rejected", "rejected"}, {"originator_cancel", "canceled"},
        {"no_answer", "no_answer"}, {"normal_clearing", "canceled"}, {"destination_out_of_order", "failed"},
    };
    for (const auto& [cause, status] : causes) {
        SCOPED_TRACE(cause);
        std::string controlId;
        const QString id = announcedOutboundCall(controlId);
        hooks.voiceEvent("call.ringing", {{"call_control_id", controlId}});
        EXPECT_EQ(hooks.voiceEvent("call.hangup", {{"call_control_id", controlId}, {"hangup_cause", cause}}), 200);
        const Json row = backend.callLog(id);
        EXPECT_EQ(row["status"], status);
        EXPECT_EQ(row["talk_time_seconds"], 0);
        EXPECT_TRUE(row["answered_at"].is_null());
    }
}

TEST_F(SoftphoneWebhookTest, AnInboundCallBecomesARowForTheHolderOfTheNumber) {
    const std::string toAgent = newControlId();
    ASSERT_EQ(hooks.voiceEvent("call.initiated", inbound(toAgent, "+12125550111")), 200);
    const Json row = byControlId(toAgent);
    EXPECT_EQ(row["user_id"], backend.userId("agent").toStdString());
    EXPECT_EQ(row["direction"], "inbound");
    EXPECT_EQ(row["status"], "ringing");
    EXPECT_EQ(row["from_number"], "+12125550108");
    EXPECT_EQ(row["to_number"], "+12125550111");
    EXPECT_FALSE(row["contact_id"].is_null());
    // The invite that follows at the softphone lands on the same row.
    const Reply invite = backend.invoke("register-inbound-invite",
                                        {{"call_id", SoftphoneBackend::newUuid().toStdString()}, {"session_id", "s-" + toAgent},
                                         {"call_control_id", toAgent}, {"from_number", "+12125550108"}, {"to_number", "+12125550111"}},
                                        "agent");
    EXPECT_EQ(invite.json()["call_log_id"], row["id"]);
    EXPECT_EQ(invite.json()["contact"]["full_name"], "Carl Caller");

    // The shared line has no holder: whoever the call reaches takes it.
    const std::string shared = newControlId();
    ASSERT_EQ(hooks.voiceEvent("call.initiated", inbound(shared, "+12125550100")), 200);
    EXPECT_TRUE(byControlId(shared)["user_id"].is_null());
    const Reply taken = backend.invoke("register-inbound-invite",
                                       {{"call_id", SoftphoneBackend::newUuid().toStdString()}, {"session_id", "s"}, {"call_control_id", shared}},
                                       "member");
    EXPECT_EQ(taken.json()["call_log_id"], byControlId(shared)["id"]);
    EXPECT_EQ(byControlId(shared)["user_id"], backend.userId("member").toStdString());

    // Numbers that are not ours, and values of the wrong shape, are ignored.
    const std::string stranger = newControlId();
    EXPECT_EQ(hooks.voiceEvent("call.initiated", inbound(stranger, "+19995550000")), 200);
    EXPECT_TRUE(byControlId(stranger).is_null());
    const std::string odd = newControlId();
    Json malformed = inbound(odd, "+12125550111", "anonymous");
    malformed.update({{"start_time", "soon"}, {"client_state", "%%%"}, {"call_leg_id", Json::array()}});
    EXPECT_EQ(hooks.voiceEvent("call.initiated", malformed), 200);
    EXPECT_TRUE(byControlId(odd)["from_number"].is_null());
    EXPECT_TRUE(byControlId(odd)["telnyx_leg_id"].is_null());
    EXPECT_EQ(hooks.voiceEvent("call.hangup", {{"call_control_id", 42}, {"hangup_cause", "x y"}}), 200);
}

TEST_F(SoftphoneWebhookTest, AVoicemailCallKeepsItsStatusAndGetsItsEnd) {
    const std::string controlId = newControlId();
    ASSERT_EQ(hooks.voiceEvent("call.initiated", inbound(controlId, "+12125550111")), 200);
    EXPECT_EQ(hooks.voiceEvent("call.voicemail", {{"call_control_id", controlId}}), 200);
    EXPECT_EQ(hooks.voiceEvent("call.answered", {{"call_control_id", controlId}}), 200);
    EXPECT_EQ(byControlId(controlId)["status"], "voicemail");
    EXPECT_EQ(hooks.voiceEvent("call.hangup", {{"call_control_id", controlId}, {"hangup_cause", "normal_clearing"}}), 200);
    const Json row = byControlId(controlId);
    EXPECT_EQ(row["status"], "voicemail");
    EXPECT_FALSE(row["ended_at"].is_null());
    EXPECT_EQ(row["hangup_cause"], "normal_clearing");
}

TEST_F(SoftphoneWebhookTest, UnsignedForgedOrStaleEventsMoveNothing) {
    std::string controlId;
    const QString id = announcedOutboundCall(controlId);
    const QByteArray hangup =
        SignedWebhook::event(SoftphoneBackend::newUuid(), "call.hangup", {{"call_control_id", controlId}, {"hangup_cause", "user_busy"}});
    EXPECT_EQ(hooks.deliver("telnyx-voice-webhook", hangup, {}).status, 401);
    EXPECT_EQ(hooks.signedDelivery("telnyx-voice-webhook", hangup, 0, "not-the-key").status, 401);
    EXPECT_EQ(hooks.signedDelivery("telnyx-voice-webhook", hangup, -301).status, 401);
    EXPECT_EQ(backend.callLog(id)["status"], "initiating");
    EXPECT_EQ(hooks.signedDelivery("telnyx-voice-webhook", hangup).status, 200);
    EXPECT_EQ(backend.callLog(id)["status"], "busy");
}

}  // namespace
