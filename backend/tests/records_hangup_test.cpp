// "hangup-call" from the supervisors' live board, against a stub provider.
#include "records_gateway.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::RecordsGateway;
using zelmo::backend_tests::Reply;
using namespace std::chrono_literals;

namespace {

class RecordsHangupTest : public ::testing::Test {
protected:
    // gtest builds the fixture, and with it the gateway member, before this runs. The skip keeps
    // the test body from starting, but not the member's constructor, which makes the same check
    // itself.
    void SetUp() override {
        if (!RecordsGateway::available()) {
            GTEST_SKIP() << "backend not running";
        }
    }

    // A live call of the agent that the provider knows by a fresh call-control id.
    QString liveCall(QString& controlId, const QString& status = QStringLiteral("answered")) {
        // The id ends up in the hang-up path, so a script set for one call cannot answer the
        // request of another.
        controlId = QStringLiteral("v3:live-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The third value is an SQL expression put in without quotes, so "null" is a real NULL. An
        // answered call began 30 seconds ago and therefore closes with talk time; other statuses
        // get no answer time here.
        return r.callLog(QStringLiteral("agent"), QStringLiteral("status = '%1', telnyx_call_control_id = '%2', answered_at = %3")
                                                      .arg(status, controlId,
                                                           status == QLatin1String("answered") ? QStringLiteral("now() - interval '30 seconds'")
                                                                                               : QStringLiteral("null")));
    }
    static QString hangupPath(const QString& controlId) { return QStringLiteral("/v2/calls/%1/actions/hangup").arg(controlId); }
    // Gives the whole row as JSON, so comparing two results covers every column and not just those
    // a test names.
    Json row(const QString& id) const {
        const QString text = r.value(QStringLiteral("select row_to_json(c) from call_logs c where id = '%1'").arg(id));
        return Json::parse(text.toStdString());
    }
    int hangupAudits(const QString& id) const {
        return r.count(QStringLiteral("select 1 from audit_logs where action = 'hangup_call' and entity_id = '%1'").arg(id));
    }

    RecordsGateway r;
};

TEST_F(RecordsHangupTest, ASupervisorEndsAnAgentsLiveCallAtTheProviderFirst) {
    struct Case {
        const char* what;
        const char* role;
        const char* status;
        int providerStatus;
        // Follows from whether the call had been answered: answered and held calls become
        // "completed", a ringing one "canceled".
        const char* closedAs;
        // One entry when somebody else ends the agent's call, none when the agent ends it.
        int audits;
    };
    // The provider's 404 and 422 mean the leg has ended already: the log is closed all the same.
    const Case cases[] = {
        {"admin, answered call", "admin", "answered", 200, "completed", 1},
        {"super admin, ringing call", "super_admin", "ringing", 200, "canceled", 1},
        {"leg unknown to the provider", "admin", "answered", 404, "completed", 1},
        {"leg already ended", "admin", "on_hold", 422, "completed", 1},
        {"the call's own agent", "agent", "answered", 200, "completed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString controlId;
        const QString id = liveCall(controlId, QString::fromLatin1(c.status));
        // A held call was answered earlier, but liveCall sets an answer time for "answered" alone.
        // Five seconds of talk lets this case meet the talk time check below.
        if (QLatin1String(c.status) == QLatin1String("on_hold")) {
            r.owner.sql(QStringLiteral("update call_logs set answered_at = now() - interval '5 seconds' where id = '%1'").arg(id));
        }
        // Scripted before the call, because the stub holds a request it has no answer for and
        // invoke would go on waiting.
        r.provider.script(hangupPath(controlId), c.providerStatus, "{}");
        const Reply reply = r.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, QString::fromLatin1(c.role));
        ASSERT_EQ(reply.status, 200) << reply.body.constData();

        // The stub's history spans all cases of the loop, so the newest entry is the one this case
        // caused.
        const auto& sent = r.provider.received().last();
        EXPECT_EQ(sent.path, hangupPath(controlId));
        EXPECT_EQ(sent.authorization, QByteArray("Bearer ") + RecordsGateway::kApiKey);
        const Json closed = row(id);
        EXPECT_EQ(closed["status"], c.closedAs);
        EXPECT_FALSE(closed["ended_at"].is_null());
        EXPECT_GE(closed["duration_seconds"].get<int>(), 0);
        // Ties the two facts together in both directions: a completed call must have talk time
        // above zero, and the canceled one must not (false equals false).
        EXPECT_EQ(closed["talk_time_seconds"].get<int>() > 0, closed["status"] == "completed");
        EXPECT_EQ(hangupAudits(id), c.audits);

        // Closing again changes nothing and asks the provider nothing.
        const qsizetype requests = r.provider.received().size();
        EXPECT_EQ(r.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, QString::fromLatin1(c.role)).status, 200);
        EXPECT_EQ(r.provider.received().size(), requests);
        // The full row is compared, so a second hang-up may not move the end time or the durations
        // either.
        EXPECT_EQ(row(id), closed);
    }
}

TEST_F(RecordsHangupTest, ARingingCallTheProvidersEventClosesFirstIsStillRecordedOnce) {
    QString controlId;
    const QString id = liveCall(controlId, QStringLiteral("ringing"));
    // Counted before the request starts, so that the wait below ends on this request.
    const qsizetype before = r.provider.received().size();
    QNetworkReply* pending = r.start("hangup-call", {{"call_log_id", id.toStdString()}}, QStringLiteral("admin"));  // held
    // Waits until the hang-up has reached the stub. The gateway has then accepted the request and
    // is waiting on the provider, which is the moment the event has to arrive in.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return r.provider.received().size() > before; }));
    // The provider reports the cancelled leg before it answers the hang-up.
    const Json event{{"event_type", "call.hangup"}, {"call_control_id", controlId.toStdString()}, {"hangup_cause", "originator_cancel"}};
    // The event is applied under the service role. Resetting the role afterwards gives later
    // statements in that session the owner's rights again.
    r.owner.sql(QStringLiteral("set role service_role; select internal.apply_call_event('%1'::jsonb); reset role")
                    .arg(QString::fromStdString(event.dump())));
    // Makes sure the event did close the call; if it were still ringing, the rest would test an
    // ordinary hang-up.
    ASSERT_NE(row(id)["status"], "ringing");
    r.provider.release();
    EXPECT_EQ(zelmo::backend_tests::awaitReply(pending).status, 200);

    // The request still leaves its one audit entry although the event closed the row first, and
    // the entry's old status is the one from before the event.
    EXPECT_EQ(hangupAudits(id), 1);
    EXPECT_EQ(r.value(QStringLiteral("select old_value ->> 'status' from audit_logs where action = 'hangup_call' and entity_id = '%1'").arg(id)),
              "ringing");
}

TEST_F(RecordsHangupTest, AFailingProviderLeavesTheCallOpenAndOthersCannotEndIt) {
    const std::string notEnded = "Telnyx could not end the call. Try again.";
    QString controlId;
    const QString id = liveCall(controlId);

    // The provider's 500 comes back to the caller as 502 with a message to show, unlike 404 and
    // 422, which close the call.
    r.provider.script(hangupPath(controlId), 500, "{}");
    const Reply failed = r.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, QStringLiteral("admin"));
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.json()["error"], notEnded);

    // No answer within 10 s is a failure too.
    QString silentId;
    const QString silent = liveCall(silentId);  // unscripted: the stub holds it
    QNetworkReply* pending = r.start("hangup-call", {{"call_log_id", silent.toStdString()}}, QStringLiteral("admin"));
    const qsizetype before = r.provider.received().size();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return r.provider.received().size() > before; }));
    // Equals the limit given to providerClient in RecordsGateway. The clock moves after the stub
    // has the request, so that the time limit is already running when it is advanced.
    r.clock.advance(10s);
    const Reply timedOut = zelmo::backend_tests::awaitReply(pending);
    EXPECT_EQ(timedOut.status, 502);
    EXPECT_EQ(timedOut.json()["error"], notEnded);

    // Neither failure may leave a trace: the status, the empty end time and the audit log are
    // checked for the refused and for the silent call.
    for (const QString& open : {id, silent}) {
        EXPECT_EQ(row(open)["status"], "answered");
        EXPECT_TRUE(row(open)["ended_at"].is_null());
        EXPECT_EQ(hangupAudits(open), 0);
    }

    // The call is still live at this point, so the 403 comes from the member's role and not from
    // the state of the call.
    const Reply refused = r.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, QStringLiteral("member"));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["error"], "You cannot end this call.");
    EXPECT_EQ(row(id)["status"], "answered");
}

}  // namespace
