// What a softphone may claim about its calls, against the running gateway: who registers an inbound
// call and for which number, whose provider-made rows it may take, and whose times a call log keeps.
#include "backend_client.h"
#include "scoped_secret.h"
#include "signed_webhook.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SignedWebhook;
using zelmo::backend_tests::SoftphoneBackend;
using zelmo::backend_tests::text;

namespace {

// The UTC time `seconds` from now, with milliseconds; negative values lie in the past, so
// isoIn(-30) is half a minute ago.
std::string isoIn(qint64 seconds) {
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs).toStdString();
}

// A call is seen from two sides here: invite() and backend.invoke() speak for the softphone, hooks
// for the provider. The tests vary which side comes first and then read the call_logs row that
// both sides write to.
class CallClaimsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        backend.resetDemoLines();
        // The last five digits of the clock in milliseconds, padded with zeros so that the numbers
        // built from it keep their length: 42 becomes "00042".
        tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000).rightJustified(5, QLatin1Char('0'));
    }
    // Also runs after a skipped SetUp(), when there is no tag yet, hence the same check again.
    void TearDown() override {
        if (BackendClient::configured()) {
            // Only %1 is filled in; the last % stays in the text as SQL's wildcard. With tag 00042
            // the pattern is '+191700042%', which covers each scratch number of this test whatever
            // its `n`.
            client.sql(QStringLiteral("delete from call_logs where to_number like '+1917%1%'; "
                                      "delete from phone_numbers where phone_number like '+1917%1%'; "
                                      "delete from ring_groups where name = 'Claims %1'")
                           .arg(tag));
        }
    }

    // A number of this test, held by nobody; `groupMember` (a role) makes it ring a new ring group
    // with that user in it.
    QString scratchNumber(int n, const QString& groupMember = {}) {
        // Gives +1 and ten digits: tag 00042 and n = 1 make +19170004201. `n` has to stay below
        // 100 to keep that length and must differ between the numbers of one test.
        const QString number = QStringLiteral("+1917%1%2").arg(tag).arg(n, 2, 10, QLatin1Char('0'));
        // A statement of its own, because the update below can't see a row inserted within the
        // same statement. Left like this, the number has no holder and no routing, so it rings
        // nobody.
        client.sql(QStringLiteral("insert into phone_numbers (phone_number, status) values ('%1', 'active')").arg(number));
        if (!groupMember.isEmpty()) {
            // Makes the group, puts the user in it and routes the number to it in one statement,
            // passing the new group's id along. The member insert runs although nothing reads "m",
            // as PostgreSQL carries out each data-changing part of a "with".
            client.sql(QStringLiteral("with g as (insert into ring_groups (name) values ('Claims %1') returning id), "
                                      "m as (insert into ring_group_members (ring_group_id, user_id) select g.id, '%2' from g) "
                                      "update phone_numbers set routing_type = 'ring_group', routing_target = (select id from g) "
                                      "where phone_number = '%3'")
                           .arg(tag, backend.userId(groupMember), number));
        }
        return number;
    }
    // A call the provider announced to `to`: its call-control id.
    std::string announcedInbound(const QString& to) const {
        // A new id per call keeps the rows of different calls apart. The event leaves a call_logs
        // row without a user, which is what the claims below are about.
        const std::string controlId = "v3:" + SoftphoneBackend::newUuid().toStdString();
        EXPECT_EQ(hooks.voiceEvent("call.initiated", {{"call_control_id", controlId}, {"call_session_id", "s-" + controlId},
                                                      {"direction", "incoming"}, {"from", "+12125550108"},
                                                      {"to", to.toStdString()}}),
                  200);
        return controlId;
    }
    // "register-inbound-invite" as `role` for a new call id (kept in `lastCallId`).
    Reply invite(const QString& role, Json fields) {
        // Overwritten by each invite, so rowsOfLastCall() has to be asked before the next one. The
        // update also replaces any call_id or session_id given in `fields`.
        lastCallId = SoftphoneBackend::newUuid();
        fields.update({{"call_id", lastCallId.toStdString()}, {"session_id", "s"}});
        return backend.invoke("register-inbound-invite", fields, role);
    }
    // Queries anew each time, so a test can call it before and after a claim to see what changed.
    Json byControlId(const std::string& controlId) const {
        return backend.row(QStringLiteral("select * from call_logs where telnyx_call_control_id = '%1'").arg(QString::fromStdString(controlId)));
    }
    // Looks for the softphone's own call id, not the provider's control id; 0 means that a refused
    // registration stored nothing under it.
    int rowsOfLastCall() const {
        return backend.count(QStringLiteral("select 1 from call_logs where telnyx_call_id = '%1'").arg(lastCallId));
    }

    // Must stay ahead of `backend` and `hooks`: members are built in the order they are declared,
    // and both of those are given the client.
    BackendClient client;
    SoftphoneBackend backend{client};
    QString tag;
    QString lastCallId;
    // Events signed with the backend's own key, which the telephony stand-in signs with too: replacing
    // it for this test would refuse the stand-in's events to other tests meanwhile.
    const SignedWebhook hooks{client, webhookKey()};

private:
    // Runs while the fixture is being built, before SetUp() can skip the test, so a file that
    // can't be opened gives an empty key and no failure. Trimming drops a line break at the end,
    // which would otherwise count as part of the key.
    static QByteArray webhookKey() {
        QFile file(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("secrets/TELNYX_WEBHOOK_KEY")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

TEST_F(CallClaimsTest, OnlyACredentialHolderRegistersCallsAndOnlyOnNumbersThatRingThem) {
    const QString grouped = scratchNumber(1, QStringLiteral("agent"));
    const QString nobodys = scratchNumber(2);
    // `code` is the error expected in the reply, or nullptr where the registration succeeds.
    struct Case {
        const char* what;
        const char* role;
        QString to;
        int status;
        const char* code;
    };
    // The same number can go either way, depending on the caller: +12125550111 is the agent's
    // line, so it is refused to the member and accepted from the agent. The admin, who has no
    // credential, is turned away with "no_credential", a different code from the one for a wrong
    // number.
    const Case cases[] = {
        {"no softphone credential", "admin", QStringLiteral("+12125550100"), 403, "no_credential"},
        {"another user's own number", "member", QStringLiteral("+12125550111"), 403, "not_your_line"},
        {"a number routed to someone else", "agent", QStringLiteral("+12125550110"), 403, "not_your_line"},
        {"a number ringing nobody", "agent", nobodys, 403, "not_your_line"},
        {"the caller's own number", "agent", QStringLiteral("+12125550111"), 200, nullptr},
        {"no number: the caller's own line", "agent", QString(), 200, nullptr},
        {"the shared line of a caller without a number", "member", QStringLiteral("+12125550100"), 200, nullptr},
        {"a ring group the caller is in", "agent", grouped, 200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = invite(QLatin1String(c.role), {{"from_number", "+12125550108"}, {"to_number", c.to.toStdString()}});
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        // A refusal must also leave no row behind, or calls that were never allowed would show up
        // in the log.
        if (c.code != nullptr) {
            EXPECT_EQ(reply.json()["code"], c.code);
            EXPECT_EQ(rowsOfLastCall(), 0);
        } else {
            const Json row = backend.callLog(QString::fromStdString(text(reply.json(), "call_log_id")));
            EXPECT_EQ(row["user_id"], backend.userId(QLatin1String(c.role)).toStdString());
            // Without a number in the request, the row gets the caller's own line, here the
            // agent's +12125550111.
            EXPECT_EQ(row["to_number"], c.to.isEmpty() ? "+12125550111" : c.to.toStdString());
        }
    }
}

TEST_F(CallClaimsTest, ARowWithoutHolderIsTakenOnlyBySomeoneItRingsWhileItIsLive) {
    const QString grouped = scratchNumber(1, QStringLiteral("agent"));
    const QString nobodys = scratchNumber(2);

    // Knowing the control id of a live call isn't enough: the number rings nobody, so the agent
    // can't take the row and it stays without a user.
    const std::string toNobody = announcedInbound(nobodys);
    EXPECT_EQ(invite(QStringLiteral("agent"), {{"call_control_id", toNobody}}).json()["code"], "forbidden");
    EXPECT_TRUE(byControlId(toNobody)["user_id"].is_null());

    // The member tries first, while the row is still free, so the refusal comes from not being in
    // the group and not from someone else holding the call.
    const std::string toGroup = announcedInbound(grouped);
    EXPECT_EQ(invite(QStringLiteral("member"), {{"call_control_id", toGroup}}).json()["code"], "forbidden");
    // Sends a different to_number on purpose, to show below that a claim sets the user but can't
    // change the number the provider announced.
    const Reply taken = invite(QStringLiteral("agent"), {{"call_control_id", toGroup}, {"to_number", "+12125550111"}});
    ASSERT_EQ(taken.status, 200) << taken.body.constData();
    // The same id proves that the provider's row was taken over and no second one made for the
    // call.
    EXPECT_EQ(taken.json()["call_log_id"], byControlId(toGroup)["id"]);
    EXPECT_EQ(byControlId(toGroup)["user_id"], backend.userId(QStringLiteral("agent")).toStdString());
    EXPECT_EQ(byControlId(toGroup)["to_number"], grouped.toStdString());  // the provider's, not the client's

    // The agent is in this group and could have taken the call, so the hangup is the only thing
    // that stands in the way.
    const std::string ended = announcedInbound(grouped);
    ASSERT_EQ(hooks.voiceEvent("call.hangup", {{"call_control_id", ended}, {"hangup_cause", "originator_cancel"}}), 200);
    EXPECT_EQ(invite(QStringLiteral("agent"), {{"call_control_id", ended}}).json()["code"], "forbidden");
    EXPECT_TRUE(byControlId(ended)["user_id"].is_null());
}

// The reverse order of the test above: the softphone registers first and the provider's event
// comes second. The shared control id brings both to one row.
TEST_F(CallClaimsTest, TheProvidersNumbersReplaceWhatTheSoftphoneRegistered) {
    const std::string controlId = "v3:" + SoftphoneBackend::newUuid().toStdString();
    // The caller's number given here ends in 0177, while the provider will say 0108.
    const Reply registered = invite(QStringLiteral("agent"), {{"call_control_id", controlId}, {"from_number", "+12125550177"},
                                                              {"to_number", "+12125550111"}});
    ASSERT_EQ(registered.status, 200) << registered.body.constData();
    ASSERT_EQ(hooks.voiceEvent("call.initiated", {{"call_control_id", controlId}, {"direction", "incoming"},
                                                  {"from", "+12125550108"}, {"to", "+12125550111"}}),
              200);
    const Json row = byControlId(controlId);
    EXPECT_EQ(row["from_number"], "+12125550108");
    // The contact goes by the provider's number as well, so the call is filed under the person who
    // really rang.
    EXPECT_EQ(row["contact_id"], backend.row(QStringLiteral("select id from contacts where full_name = 'Carl Caller'"))["id"]);
}

// The client's answer time is held within the call's start and its close, whatever its clock says, and
// the provider's signed events replace the client's times when they come.
TEST_F(CallClaimsTest, AClientsTimesAreBoundedAndTheProvidersWin) {
    struct Case {
        const char* what;
        qint64 answeredIn;  // the client's answer time, from now
        int talk;           // the talk time kept, in seconds
    };
    // Each call began 60 seconds ago and closes now, and the answer time is moved into that span.
    // An hour ahead becomes the close, leaving 0 seconds of talk; an hour back becomes the start,
    // giving 60; 30 seconds ago is kept and gives 30.
    const Case cases[] = {
        {"a clock an hour fast", 3600, 0},
        {"an answer before the call began", -3600, 60},
        {"an answer half-way", -30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = backend.outboundCall(QStringLiteral("agent"));
        // Moves the start back so that the call has a known length without the test having to
        // wait.
        client.sql(QStringLiteral("update call_logs set started_at = now() - interval '60 seconds' where id = '%1'").arg(id));
        const Reply closed = backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}, {"answered_at", isoIn(c.answeredIn)}}, "agent");
        ASSERT_EQ(closed.status, 200) << closed.body.constData();
        const Json row = backend.callLog(id);
        EXPECT_EQ(row["status"], "completed");
        // The length doesn't depend on the client's answer time. One second of tolerance covers
        // the time the requests take.
        EXPECT_NEAR(row["duration_seconds"].get<int>(), 60, 1);
        EXPECT_NEAR(row["talk_time_seconds"].get<int>(), c.talk, 1);
    }

    // Closed by the softphone with a whole minute of talk (before the provider's first event, so no leg
    // is ended at the provider); the provider says otherwise.
    const std::string controlId = "v3:" + SoftphoneBackend::newUuid().toStdString();
    const QString clientCallId = SoftphoneBackend::newUuid();
    const QString id = QString::fromStdString(
        text(backend.invoke("register-outbound-intent", {{"client_call_id", clientCallId.toStdString()}, {"to_number", "+12125550101"}}, "agent")
                 .json(),
             "call_log_id"));
    client.sql(QStringLiteral("update call_logs set started_at = now() - interval '60 seconds' where id = '%1'").arg(id));
    // The answer time is again an hour too early and is moved to the start, so the client's
    // version of this call is a full minute of talk.
    ASSERT_EQ(backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}, {"answered_at", isoIn(-3600)}}, "agent").status, 200);
    EXPECT_NEAR(backend.callLog(id)["talk_time_seconds"].get<int>(), 60, 1);
    // The row doesn't know the provider's control id yet. The event carries the client's call id
    // in client_state, as JSON in base64, and that is how it finds the row.
    const QByteArray state = QByteArray::fromStdString(Json{{"client_call_id", clientCallId.toStdString()}}.dump()).toBase64();
    ASSERT_EQ(hooks.voiceEvent("call.initiated", {{"call_control_id", controlId}, {"direction", "outgoing"},
                                                  {"client_state", state.toStdString()}}),
              200);
    ASSERT_EQ(hooks.voiceEvent("call.answered", {{"call_control_id", controlId}}), 200);
    // The end lies 10 seconds ahead, which stands in for 10 seconds of talk after the answer just
    // reported. Counted from the start 60 seconds ago, the whole call then lasts 70.
    ASSERT_EQ(hooks.voiceEvent("call.hangup", {{"call_control_id", controlId}, {"end_time", isoIn(10)},
                                               {"hangup_cause", "normal_clearing"}}),
              200);
    // The row was already closed by the softphone, yet the later events still correct it: talk
    // goes from 60 to 10 seconds.
    const Json row = backend.callLog(id);
    EXPECT_EQ(row["status"], "completed");
    EXPECT_NEAR(row["talk_time_seconds"].get<int>(), 10, 1);
    EXPECT_NEAR(row["duration_seconds"].get<int>(), 70, 1);
    // The stored answer must be the moment of the provider's event, about now, and not the start a
    // minute ago that the client's time had been moved to.
    EXPECT_NEAR(QDateTime::fromString(QString::fromStdString(row["answered_at"].get<std::string>()), Qt::ISODateWithMs)
                    .secsTo(QDateTime::currentDateTimeUtc()),
                0, 2);
}

}  // namespace
