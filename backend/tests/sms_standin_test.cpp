// Text messages end to end on the running backend: the gateway's "send-sms" hands them to the
// telephony stand-in, whose signed events bring their delivery, and texts from outside, back to the
// gateway's webhook, where the people who may read them see them.
#include "sms_backend_fixture.h"

#include <testing/event_loop.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using zelmo::Json;
using zelmo::backend_tests::text;
using zelmo::backend_tests::awaitReply;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SmsBackendTest;

namespace {

// The tests here do not create this line. The backend's own data has to hold it with "agent" as
// its holder, since the tests send from it and read its conversation in that role.
constexpr const char* kAgentLine = "+12125550111";

// Here the gateway is a process of its own, and deliveries and incoming texts reach it as later
// events. The tests therefore wait on the database for a state instead of expecting it as soon as
// a request is answered.
class SmsStandInTest : public SmsBackendTest {
protected:
    // The check comes before the fixture's own setup, because GTEST_SKIP returns from this
    // function and nothing is then prepared for a test that will not run.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("ZELMO_TELEPHONY_CONTROL_URL")) {
            GTEST_SKIP() << "needs the running backend with its telephony stand-in (source backend/run's env)";
        }
        SmsBackendTest::SetUp();
    }

    Reply sendLive(const Json& body, const char* role) const {
        return client.send("POST", QStringLiteral("/functions/v1/send-sms"), QByteArray::fromStdString(body.dump()),
                           {{"Content-Type", "application/json"}}, client.token(QString::fromLatin1(role)));
    }
    // A null body is sent as no bytes at all, which suits GET, instead of as the text "null". The
    // path is appended to the control address as it is, so it has to begin with a slash.
    Reply control(const QByteArray& method, const QString& path, const Json& body = nullptr) {
        QNetworkRequest request(QUrl(qEnvironmentVariable("ZELMO_TELEPHONY_CONTROL_URL") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return awaitReply(m_control.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())));
    }
    // Waits (up to 10 s) for an owner-side query to give `expected`.
    bool becomes(const QString& query, const QString& expected) const {
        // The query is repeated until it matches, and the result is false when the time runs out.
        // Values are compared as text, so a count is expected as "1".
        return zelmo::testing::pumpUntil([&] { return value(query) == expected; }, 10000);
    }

private:
    QNetworkAccessManager m_control;
};

TEST_F(SmsStandInTest, StaffTextsAreDeliveredAndOnlyTheirReadersSeeThem) {
    const struct {
        const char* role;
        int status;
    } callers[] = {{"agent", 200}, {"admin", 200}, {"super_admin", 200}, {"member", 403}};
    for (const auto& c : callers) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(sendLive(Json{{"to", number(10).toStdString()}, {"body", "Your booking is confirmed"}}, c.role).status, c.status);
    }
    const Reply sent = sendLive(Json{{"to", number(11).toStdString()}, {"body", "See you at 9"}, {"from_number", kAgentLine}}, "agent");
    ASSERT_EQ(sent.status, 200) << sent.body.constData();
    const QString id = QString::fromStdString(text(sent.json()["results"][0], "id"));
    const QString state = QStringLiteral("select status from sms_logs where id = '%1'").arg(id);
    // The reply to the send comes before the delivery events, so the row is read only after its
    // final state has arrived.
    ASSERT_TRUE(becomes(state, QStringLiteral("delivered"))) << value(state).toStdString();
    const Json row = logRow(id);
    EXPECT_EQ(row["segments"], 1);
    EXPECT_DOUBLE_EQ(row.value("cost", 0.0), 0.004);

    // The stand-in shows what it sent and what the gateway answered to its events.
    const std::string providerId = text(row, "provider_message_id");
    int answered = 0;
    // The list may hold events of other messages, such as the three sent above, so they are picked
    // out by the provider's id. An event without an id falls back to an empty string and does not
    // match.
    for (const Json& attempt : control("GET", QStringLiteral("/provider/webhooks")).json()) {
        if (attempt["payload"].value("id", std::string()) == providerId) {
            EXPECT_EQ(attempt["status"], 200);
            EXPECT_EQ(attempt["answer"], (Json{{"received", true}}));
            ++answered;
        }
    }
    EXPECT_EQ(answered, 2);  // sent, then finalized

    const QString path = QStringLiteral("sms_logs?select=id&id=eq.") + id;
    // The same query is asked in four roles: the sender and the admin find the row, while another
    // agent and a member get none.
    EXPECT_EQ(outcome(rest("GET", path, nullptr, QStringLiteral("agent"))), 1);
    EXPECT_EQ(outcome(rest("GET", path, nullptr, QStringLiteral("admin"))), 1);
    EXPECT_EQ(outcome(rest("GET", path, nullptr, QStringLiteral("agent2"))), 0);
    EXPECT_EQ(outcome(rest("GET", path, nullptr, QStringLiteral("member"))), 0);
}

TEST_F(SmsStandInTest, ATextFromOutsideReachesItsLinesHolderAndStopIsHonoured) {
    // The markup in the text is there to show that it is stored and returned unchanged, neither
    // stripped nor escaped.
    const Json incoming{{"from", number(12).toStdString()}, {"to", kAgentLine}, {"text", "<b>Is 9 still OK?</b>"}};
    ASSERT_EQ(control("POST", QStringLiteral("/provider/messages/inbound"), incoming).status, 202);
    const QString unread = QStringLiteral("select unread_count from sms_threads where our_number = '%1' and contact_number = '%2'")
                               .arg(QLatin1String(kAgentLine), number(12));
    ASSERT_TRUE(becomes(unread, QStringLiteral("1")));
    const QString threadId = QString::fromStdString(text(thread(QLatin1String(kAgentLine), number(12)), "id"));
    const Reply read = rest("GET", QStringLiteral("sms_logs?select=body,direction&thread_id=eq.") + threadId, nullptr, QStringLiteral("agent"));
    // The list has to match exactly, so this read must stay ahead of the STOP below, which adds a
    // second message to the conversation.
    EXPECT_EQ(read.json(), (Json::array({{{"body", "<b>Is 9 still OK?</b>"}, {"direction", "inbound"}}})));
    EXPECT_EQ(outcome(rest("GET", QStringLiteral("sms_threads?select=id&id=eq.") + threadId, nullptr, QStringLiteral("agent2"))), 0);

    ASSERT_EQ(control("POST", QStringLiteral("/provider/messages/inbound"),
                      Json{{"from", number(12).toStdString()}, {"to", kAgentLine}, {"text", "STOP"}})
                  .status,
              202);
    // STOP counts as an unread message like any other, taking the count from 1 to 2. Waiting for
    // that keeps the next send from overtaking the opt-out.
    ASSERT_TRUE(becomes(unread, QStringLiteral("2")));
    const Reply blocked = sendLive(Json{{"to", number(12).toStdString()}, {"body", "Sorry to see you go"}}, "agent");
    EXPECT_EQ(blocked.json()["results"][0], (Json{{"to", number(12).toStdString()}, {"status", "blocked"}, {"reason", "Opted out of text messages"}}));
}

}  // namespace
