// The softphone's server functions and the call-outcome procedure on the running backend:
// reply shapes, repeats, who may act on which call, the do-not-call list and input checks.
#include "backend_client.h"
#include "scratch_account.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScratchAccount;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

// Calls the functions as a seeded user and then reads the tables as the database owner, so a test
// checks what was stored and not just what was answered.
class SoftphoneFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        backend.resetDemoLines();
    }

    // UTC time with milliseconds and a trailing Z. A negative offset lies in the past: isoNow(-5)
    // is five seconds ago.
    static std::string isoNow(qint64 offsetSeconds = 0) {
        return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString(Qt::ISODateWithMs).toStdString();
    }
    // Counts the whole table, so a test that compares two counts needs nothing else to register
    // calls in between.
    int callLogCount() const { return backend.count(QStringLiteral("select 1 from call_logs")); }

    BackendClient client;
    SoftphoneBackend backend{client};
};

TEST_F(SoftphoneFunctionsTest, OutboundIntentPicksAnAllowedLineMatchesTheContactAndRepeatsAsOneRow) {
    struct Case {
        const char* role;
        // Without a value the field is left out of the request, which is not the same as sending
        // it empty.
        std::optional<const char*> asked;
        const char* expected;
    };
    // The line asked for is used if it is the caller's own or the shared one. Otherwise the
    // caller's own number is taken, or the shared line if they have none: the agent asking for
    // ...0110 gets ...0111, while the member asking for ...0111 gets ...0100.
    const Case cases[] = {
        {"agent", std::nullopt, "+12125550111"},
        {"agent", "+12125550100", "+12125550100"},  // the shared line
        {"agent", "+12125550110", "+12125550111"},  // the super admin's number is not the agent's to use
        {"agent", "+19175550000", "+12125550111"},
        {"member", std::nullopt, "+12125550100"},   // no number of their own
        {"member", "+12125550111", "+12125550100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " asking " + c.asked.value_or("nothing"));
        Json body{{"client_call_id", SoftphoneBackend::newUuid().toStdString()}, {"to_number", "+12125550101"}};
        if (c.asked) {
            body["from_number"] = *c.asked;
        }
        const Reply reply = backend.invoke("register-outbound-intent", body, c.role);
        // Fatal, because the checks below read fields that an error reply lacks. It ends the whole
        // test, not just this case.
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const Json intent = reply.json();
        EXPECT_EQ(intent["from_number"], c.expected);
        EXPECT_EQ(intent["to_number"], "+12125550101");
        // A member's call is matched to their own contacts only: the company's contact stays unnamed.
        const bool member = std::string(c.role) == "member";
        if (member) {
            EXPECT_TRUE(intent["contact"].is_null()) << intent.dump();
        } else {
            EXPECT_EQ(intent["contact"]["full_name"], "Ada Answers");
        }
        // Reads the stored row back, so that an answer naming one line while another was recorded
        // would be noticed.
        const Json row = backend.callLog(QString::fromStdString(intent["call_log_id"].get<std::string>()));
        EXPECT_EQ(row["user_id"], backend.userId(c.role).toStdString());
        EXPECT_EQ(row["direction"], "outbound");
        EXPECT_EQ(row["status"], "initiating");
        EXPECT_EQ(row["from_number"], c.expected);
        // For the member the stored contact must be null too; leaving the name out of the reply
        // alone would not be enough.
        EXPECT_EQ(row["contact_id"], member ? Json() : intent["contact"]["id"]);
    }

    // Reuses one client_call_id for three requests. The number has no contact, which also covers
    // an agent's call to someone unknown.
    const Json body{{"client_call_id", SoftphoneBackend::newUuid().toStdString()}, {"to_number", "+12125550177"}};
    const Reply first = backend.invoke("register-outbound-intent", body, "agent");
    // Counted after the first request, so an unchanged count means that the repeat added nothing.
    const int rows = callLogCount();
    const Reply again = backend.invoke("register-outbound-intent", body, "agent");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json(), first.json());
    EXPECT_TRUE(first.json()["contact"].is_null());
    EXPECT_EQ(callLogCount(), rows);
    // A known client_call_id does not hand the agent's call to someone else: the member is refused
    // instead of getting the first reply.
    const Reply stolen = backend.invoke("register-outbound-intent", body, "member");
    EXPECT_EQ(stolen.status, 403);
    EXPECT_EQ(stolen.json()["code"], "forbidden");
}

TEST_F(SoftphoneFunctionsTest, DoNotCallNumbersAreRefusedBeforeAnythingIsWritten) {
    const int rows = callLogCount();
    // SetUp puts this number on the list through resetDemoLines(), so the test does not depend on
    // what ran before it.
    const Reply refused = backend.invoke(
        "register-outbound-intent", {{"client_call_id", SoftphoneBackend::newUuid().toStdString()}, {"to_number", "+12125550106"}}, "agent");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json(), (Json{{"error", "That number is on the Do Not Call list."}, {"code", "dnc"}}));
    // The refusal must come before the insert; a call logged and then refused would raise the
    // count.
    EXPECT_EQ(callLogCount(), rows);
}

TEST_F(SoftphoneFunctionsTest, BadInputIs400WithNothingWritten) {
    // A valid id lets the cases on the phone numbers get past the check of client_call_id. Sharing
    // it is fine, since none of those requests may register a call.
    const std::string id = SoftphoneBackend::newUuid().toStdString();
    // The hang-up cases need a real open call, so that the refusal is about answered_at and not
    // about an unknown call. It is registered before the rows are counted.
    const std::string live = backend.outboundCall(QStringLiteral("agent")).toStdString();
    struct Case {
        const char* function;
        // Raw bytes, because "{not json" could not be held in a Json value.
        QByteArray body;
        const char* code;
    };
    const auto body = [](const Json& value) { return QByteArray::fromStdString(value.dump()); };
    // Each object has a single field missing or wrong, so the expected code names the field at
    // fault. Numbers need the plus sign and a limited length: "2125550101" lacks the plus and the
    // long one has 16 digits. Types count as well: 12125550101 as a JSON number is refused, and so
    // is 1700000000 as answered_at.
    const Case cases[] = {
        {"register-outbound-intent", "[]", "bad_request"},
        {"register-outbound-intent", "\"text\"", "bad_request"},
        {"register-outbound-intent", "{not json", "bad_request"},
        {"register-outbound-intent", body({{"to_number", "+12125550101"}}), "invalid_client_call_id"},
        {"register-outbound-intent", body({{"client_call_id", "call-1"}, {"to_number", "+12125550101"}}), "invalid_client_call_id"},
        {"register-outbound-intent", body({{"client_call_id", 7}, {"to_number", "+12125550101"}}), "invalid_client_call_id"},
        {"register-outbound-intent", body({{"client_call_id", id}}), "invalid_to_number"},
        {"register-outbound-intent", body({{"client_call_id", id}, {"to_number", "2125550101"}}), "invalid_to_number"},
        {"register-outbound-intent", body({{"client_call_id", id}, {"to_number", "+1212555010112345"}}), "invalid_to_number"},
        {"register-outbound-intent", body({{"client_call_id", id}, {"to_number", "+1'; drop table call_logs; --"}}), "invalid_to_number"},
        {"register-outbound-intent", body({{"client_call_id", id}, {"to_number", 12125550101}}), "invalid_to_number"},
        {"register-outbound-intent", body({{"client_call_id", id}, {"to_number", "+12125550101"}, {"from_number", "line 1"}}), "invalid_from_number"},
        {"register-inbound-invite", body({{"session_id", "s-1"}}), "invalid_call_id"},
        {"register-inbound-invite", body({{"call_id", "c 1"}, {"session_id", "s-1"}}), "invalid_call_id"},
        {"register-inbound-invite", body({{"call_id", "c-1"}, {"session_id", Json::array()}}), "invalid_session_id"},
        {"register-inbound-invite", body({{"call_id", "c-1"}, {"session_id", "s-1"}, {"call_control_id", ""}}), "invalid_call_control_id"},
        {"register-inbound-invite", body({{"call_id", "c-1"}, {"session_id", "s-1"}, {"from_number", "anonymous"}}), "invalid_from_number"},
        {"register-inbound-invite", body({{"call_id", std::string(200, 'a')}, {"session_id", "s-1"}}), "invalid_call_id"},
        {"send-to-voicemail", body(Json::object()), "invalid_call_log_id"},
        {"send-to-voicemail", body({{"call_log_id", "not-a-uuid"}}), "invalid_call_log_id"},
        {"hangup-call", body({{"call_log_id", live}, {"answered_at", "yesterday"}}), "invalid_answered_at"},
        {"hangup-call", body({{"call_log_id", live}, {"answered_at", 1700000000}}), "invalid_answered_at"},
    };
    const int rows = callLogCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.body.toStdString());
        const Reply reply = backend.invokeRaw(c.function, c.body, "agent");
        EXPECT_EQ(reply.status, 400) << reply.body.constData();
        EXPECT_EQ(reply.json()["code"], c.code);
        EXPECT_TRUE(reply.json()["error"].is_string());
    }
    // The count catches new rows; the status check after it is for hangup-call, which changes a
    // row instead of adding one.
    EXPECT_EQ(callLogCount(), rows);
    EXPECT_EQ(backend.callLog(QString::fromStdString(live))["status"], "initiating");
}

TEST_F(SoftphoneFunctionsTest, InboundInviteRegistersOnceAndStaysWithItsUser) {
    // The other provider ids are built from this one, so a run cannot meet the rows of an earlier
    // one.
    const std::string callId = SoftphoneBackend::newUuid().toStdString();
    const Json invite{{"call_id", callId}, {"session_id", "sess-" + callId}, {"call_control_id", "v3:ctl-" + callId},
                      {"leg_id", "leg-" + callId}, {"from_number", "+12125550108"}, {"to_number", "+12125550111"}};
    const Reply first = backend.invoke("register-inbound-invite", invite, "agent");
    ASSERT_EQ(first.status, 200) << first.body.constData();
    EXPECT_EQ(first.json()["from_number"], "+12125550108");
    EXPECT_EQ(first.json()["contact"]["full_name"], "Carl Caller");
    const QString id = QString::fromStdString(first.json()["call_log_id"].get<std::string>());
    // The invite's ids must land in their own columns, where the checks below look for each with
    // its prefix; a mix-up between session and call-control id would show.
    const Json row = backend.callLog(id);
    EXPECT_EQ(row["direction"], "inbound");
    EXPECT_EQ(row["status"], "ringing");
    EXPECT_EQ(row["user_id"], backend.userId("agent").toStdString());
    EXPECT_EQ(row["telnyx_call_id"], callId);
    EXPECT_EQ(row["telnyx_session_id"], "sess-" + callId);
    EXPECT_EQ(row["telnyx_call_control_id"], "v3:ctl-" + callId);

    // A repeat (with or without the call-control id) is the same row.
    Json repeat = invite;
    // Works on a copy, since the full invite is sent again below as the member.
    repeat.erase("call_control_id");
    // Comparing the whole reply covers the call_log_id and the contact, so the client can send the
    // invite again without handling the answer differently.
    EXPECT_EQ(backend.invoke("register-inbound-invite", repeat, "agent").json(), first.json());
    // Counts by this call's own id, so calls registered by others do not matter here.
    EXPECT_EQ(backend.count(QStringLiteral("select 1 from call_logs where telnyx_call_id = '%1'").arg(QString::fromStdString(callId))), 1);

    const Reply other = backend.invoke("register-inbound-invite", invite, "member");
    EXPECT_EQ(other.status, 403);
    EXPECT_EQ(other.json()["code"], "forbidden");

    // An unknown caller: no contact, and the number sent comes back.
    const Json unknown{{"call_id", SoftphoneBackend::newUuid().toStdString()}, {"session_id", "s"}, {"from_number", ""}};
    // An empty from_number is accepted, whereas the bad-input test has "anonymous" refused. The
    // request also leaves out to_number and the call-control id, so neither is required.
    const Reply anonymous = backend.invoke("register-inbound-invite", unknown, "agent");
    EXPECT_EQ(anonymous.status, 200);
    EXPECT_EQ(anonymous.json()["from_number"], "");
    EXPECT_TRUE(anonymous.json()["contact"].is_null());
}

// Covers how the closing status and times are worked out, then who may close a call, and last what
// happens to a call already closed or unknown.
TEST_F(SoftphoneFunctionsTest, HangupClosesTheRowOnceForItsOwnerOrAnAdmin) {
    struct Case {
        const char* what;
        std::optional<qint64> rowAnsweredAgo;  // an answer time the provider already recorded
        std::optional<qint64> sentAnsweredAgo;
        const char* status;
    };
    // A call with an answer time from either side ends as "completed", and one without ends as
    // "canceled". The last row sends two different times to see which is kept.
    const Case cases[] = {
        {"never answered", std::nullopt, std::nullopt, "canceled"},
        {"the client reports the answer", std::nullopt, 5, "completed"},
        {"the provider recorded the answer", 7, std::nullopt, "completed"},
        {"the provider's answer time wins", 7, 2, "completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = backend.outboundCall(QStringLiteral("agent"));
        // Moves the start back ten seconds, which gives a known duration without making the test
        // wait.
        client.sql(QStringLiteral("update call_logs set started_at = now() - interval '10 seconds' where id = '%1'").arg(id));
        // Plays the provider's part by writing the answer straight into the row before the client
        // hangs up.
        if (c.rowAnsweredAgo) {
            client.sql(QStringLiteral("update call_logs set status = 'answered', answered_at = now() - interval '%1 seconds' where id = '%2'")
                           .arg(*c.rowAnsweredAgo).arg(id));
        }
        Json body{{"call_log_id", id.toStdString()}};
        if (c.sentAnsweredAgo) {
            body["answered_at"] = isoNow(-*c.sentAnsweredAgo);
        }
        const Reply reply = backend.invoke("hangup-call", body, "agent");
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const Json row = backend.callLog(id);
        EXPECT_EQ(row["status"], c.status);
        EXPECT_FALSE(row["ended_at"].is_null());
        // One second of slack covers the time that passes between the SQL above and the hang-up.
        EXPECT_NEAR(row["duration_seconds"].get<int>(), 10, 1);
        // The recorded time goes before the sent one. With 7 and 2 seconds ago the talk time must
        // be about 7; with only the client's 5 it is about 5; with neither it is 0 and answered_at
        // stays null.
        const std::optional<qint64> answeredAgo = c.rowAnsweredAgo ? c.rowAnsweredAgo : c.sentAnsweredAgo;
        EXPECT_NEAR(row["talk_time_seconds"].get<int>(), answeredAgo.value_or(0), 1);
        EXPECT_EQ(row["answered_at"].is_null(), !answeredAgo);

        // Closed once: a second hang-up answers 200 and changes nothing.
        EXPECT_EQ(backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}, {"answered_at", isoNow()}}, "agent").status, 200);
        // The second hang-up sent a new answer time, so comparing the whole row would reveal a
        // changed end, answer or talk time.
        EXPECT_EQ(backend.callLog(id), row);
    }

    // The steps from here on share one call and depend on their order: the refusals are tried
    // while it is open, then the admin ends it, and after that the agent acts on a closed call.
    const QString id = backend.outboundCall(QStringLiteral("agent"));
    const Reply refused = backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, "member");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["code"], "forbidden");
    EXPECT_EQ(backend.invoke("send-to-voicemail", {{"call_log_id", id.toStdString()}}, "member").status, 403);
    // Admins may end anyone's call (the live board), which is audited, but not send it to voicemail.
    EXPECT_EQ(backend.invoke("send-to-voicemail", {{"call_log_id", id.toStdString()}}, "admin").status, 403);
    EXPECT_EQ(backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, "admin").status, 200);
    EXPECT_EQ(backend.callLog(id)["status"], "canceled");
    // The entry names both the call and the admin who ended it. The call's id is new, so exactly
    // one row can be expected.
    EXPECT_EQ(backend.count(QStringLiteral("select 1 from audit_logs where action = 'hangup_call' and entity_type = 'call' and entity_id = '%1' and user_id = '%2'")
                                .arg(id, backend.userId("admin"))),
              1);
    // An ended call goes nowhere, and that is no error.
    EXPECT_EQ(backend.invoke("send-to-voicemail", {{"call_log_id", id.toStdString()}}, "agent").status, 200);
    // The answer was 200, yet the status is still the one from the hang-up.
    EXPECT_EQ(backend.callLog(id)["status"], "canceled");
    // A well-formed id that belongs to no call passes the input check and gets 404, unlike
    // "not-a-uuid", which gets 400.
    const Reply missing = backend.invoke("hangup-call", {{"call_log_id", SoftphoneBackend::newUuid().toStdString()}}, "agent");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json()["code"], "not_found");
}

TEST_F(SoftphoneFunctionsTest, TokenNeedsAProvisionedCredential) {
    // Relies on the seeded admin having no credential. The full reply is compared, because the
    // text tells the user whom to ask.
    const Reply reply = backend.invoke("get-webrtc-token", Json::object(), "admin");
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json(), (Json{{"error", "No softphone credential has been provisioned for you. A super admin needs to "
                                            "provision one before you can place calls."},
                                  {"code", "no_credential"}}));
}

TEST_F(SoftphoneFunctionsTest, DeactivatedUsersAreRefused) {
    // An account of this test's own: deactivating a seeded one would lock other tests out meanwhile.
    const ScratchAccount account(client);
    // The token is fetched while the account is still active. The refusal therefore has to come
    // from the function looking at the profile, not from a failed sign-in.
    const QByteArray token = QByteArray::fromStdString(zelmo::backend_tests::text(account.signIn().json(), "access_token"));
    client.sql(QStringLiteral("update profiles set is_active = false where id = '%1'").arg(account.id()));
    const int rows = callLogCount();
    const Json body{{"client_call_id", SoftphoneBackend::newUuid().toStdString()}, {"to_number", "+12125550101"}};
    // Sent through the client directly, because SoftphoneBackend takes a role and signs it in
    // itself, and this account's token is not in its cache.
    const Reply refused = client.send("POST", QStringLiteral("/functions/v1/register-outbound-intent"),
                                      QByteArray::fromStdString(body.dump()), {}, token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["code"], "inactive");
    // A refused user must leave no call behind, even though the request itself was valid.
    EXPECT_EQ(callLogCount(), rows);
}

}  // namespace
