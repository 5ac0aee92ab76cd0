// The provider's text-message events ("telnyx-sms-webhook") and the dispatcher of scheduled messages,
// on a gateway inside the test over the running backend's database.
#include "sms_backend_fixture.h"

#include <QCoroTask>

using zelmo::Json;
using zelmo::backend_tests::text;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SmsBackendTest;

namespace {

// Payload builders and lookups for the webhook tests. Company number 1 is the receiving or sending
// line throughout, so each test calls companyNumber(1, ...) before its first event or send; higher
// numbers stand for the people texting.
class SmsEventsTest : public SmsBackendTest {
protected:
    // The id is the message's own, stored as provider_message_id, and is separate from the event
    // id that wraps the payload. "from" is a single object, while "to" and "media" are lists of
    // one object; the extra pair of braces makes that difference.
    Json inbound(const QString& id, int from, const char* body) const {
        return Json{{"id", id.toStdString()},
                    {"direction", "inbound"},
                    {"from", {{"phone_number", number(from).toStdString()}}},
                    {"to", {{{"phone_number", number(1).toStdString()}}}},
                    {"text", body},
                    {"media", {{{"url", "https://media.example.com/1.jpg"}, {"content_type", "image/jpeg"}}}}};
    }
    // The tag keeps one test's event ids from meeting another's, where a repeated id could pass
    // for a redelivery.
    QString eventId(const QString& what) const { return QStringLiteral("evt-%1-").arg(tag) + what; }
    // A message sent to `to` that the provider took under `providerId`; its row's id.
    QString sentMessage(int to, const QString& providerId) {
        // The script has to be in place before the send. The providerId it answers with links
        // later status events to the row, while the returned id is the row's own, as logRow
        // expects.
        providerTakes(providerId);
        const Reply reply = send(Json{{"to", number(to).toStdString()}, {"body", "Your table is ready"}}, QStringLiteral("agent3"));
        return QString::fromStdString(text(reply.json()["results"][0], "id"));
    }
    Json status(const QString& providerId, const char* carrierStatus, const Json& errors = Json::array()) const {
        // The recipient here is fixed and is not the number that was texted, so a status event can
        // reach its row only through the provider's message id.
        return Json{{"id", providerId.toStdString()}, {"to", {{{"phone_number", "+15550000000"}, {"status", carrierStatus}}}}, {"errors", errors}};
    }
    bool optedOut(int n) const {
        return count(QStringLiteral("select 1 from internal.sms_opt_outs where phone_number = '%1'").arg(number(n))) == 1;
    }
};

TEST_F(SmsEventsTest, AReceivedMessageJoinsItsConversationOnceAndCountsUnread) {
    companyNumber(1, QStringLiteral("agent3"));
    const QString contactId = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Sender %1', '%2'").arg(tag, number(90)));
    // The markup in the body is deliberate: the preview must hold the same characters, neither
    // stripped nor escaped.
    ASSERT_EQ(event(eventId("a"), "message.received", inbound(QStringLiteral("in-%1-a").arg(tag), 90, "Hi <b>there</b>")).status, 200);
    Json conversation = thread(number(1), number(90));
    EXPECT_EQ(conversation["unread_count"], 1);
    EXPECT_EQ(text(conversation, "last_message_preview"), "Hi <b>there</b>");
    EXPECT_EQ(text(conversation, "assigned_user_id"), userId(QStringLiteral("agent3")).toStdString());
    EXPECT_EQ(text(conversation, "contact_id"), contactId.toStdString());
    // The test knows only the provider's id for a received message, so the row's id is looked up
    // from it first.
    const Json row = logRow(value(QStringLiteral("select id from sms_logs where provider_message_id = 'in-%1-a'").arg(tag)));
    EXPECT_EQ(text(row, "direction"), "inbound");
    EXPECT_EQ(text(row, "status"), "delivered");
    EXPECT_EQ(text(row, "from_number"), number(90).toStdString());
    EXPECT_EQ(text(row, "to_number"), number(1).toStdString());
    EXPECT_EQ(text(row, "thread_id"), text(conversation, "id"));
    EXPECT_EQ(text(row, "contact_id"), contactId.toStdString());
    EXPECT_EQ(value(QStringLiteral("select media_urls::text from sms_logs where provider_message_id = 'in-%1-a'").arg(tag)),
              QStringLiteral("[\"https://media.example.com/1.jpg\"]"));

    ASSERT_EQ(event(eventId("b"), "message.received", inbound(QStringLiteral("in-%1-b").arg(tag), 90, "Second")).status, 200);
    // A redelivery is acknowledged and changes nothing; an unsigned delivery is refused.
    const Reply replay = event(eventId("b"), "message.received", inbound(QStringLiteral("in-%1-b").arg(tag), 90, "Second"));
    // The replay repeats both the event id and the message id. It still gets 200, marked as a
    // duplicate, and the unread count below shows that it was not counted again.
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.json().value("duplicate", false), true);
    EXPECT_EQ(event(eventId("c"), "message.received", inbound(QStringLiteral("in-%1-c").arg(tag), 90, "Forged"), false).status, 401);
    // A sender without a number has no conversation to join.
    Json hidden = inbound(QStringLiteral("in-%1-d").arg(tag), 90, "Hidden");
    hidden["from"]["phone_number"] = "anonymous";
    EXPECT_EQ(event(eventId("d"), "message.received", hidden).status, 200);

    conversation = thread(number(1), number(90));
    // Two of the five deliveries count: "a" and the first "b". The replay, the unsigned one and
    // the one without a sender number add nothing.
    EXPECT_EQ(conversation["unread_count"], 2);
    EXPECT_EQ(text(conversation, "last_message_preview"), "Second");
    // Counted on the company's side because the message from "anonymous" would not show up under
    // number 90.
    EXPECT_EQ(logsTo(number(1)), 2);
}

TEST_F(SmsEventsTest, StopWordsOptTheNumberOutAndStartWordsBackIn) {
    companyNumber(1, QStringLiteral("agent3"));
    // Letter case and surrounding whitespace are ignored, but the word must be the whole message:
    // " stop\n" opts out, while "please stop texting" and "STOP!" do not.
    const struct {
        const char* body;
        bool optsOut;
    } cases[] = {{"STOP", true}, {" stop\n", true}, {"StopAll", true}, {"UNSUBSCRIBE", true}, {"cancel", true},
                 {"END", true}, {"Quit", true}, {"please stop texting", false}, {"STOP!", false}};
    // Raised before use, so the nine cases text from numbers 21 to 29. A number of its own for
    // each case keeps an earlier opt-out from deciding a later result.
    int n = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ++n;
        ASSERT_EQ(event(eventId(QString::number(n)), "message.received", inbound(QStringLiteral("in-%1-%2").arg(tag).arg(n), n, c.body)).status, 200);
        EXPECT_EQ(optedOut(n), c.optsOut);
    }

    // This contact holds the number as phone_mobile, where the conversation test uses
    // phone_primary. The opt-out has to reach the contact's own flag as well as the list of
    // numbers.
    const QString contactId = contact(QStringLiteral("full_name, phone_mobile"), QStringLiteral("'Stopper %1', '%2'").arg(tag, number(91)));
    // A lambda, so that the flag is read from the database anew at each check.
    const auto contactOptedOut = [&] { return value(QStringLiteral("select sms_opted_out from contacts where id = '%1'").arg(contactId)); };
    ASSERT_EQ(event(eventId("stop"), "message.received", inbound(QStringLiteral("in-%1-stop").arg(tag), 91, "Stop")).status, 200);
    EXPECT_EQ(contactOptedOut(), QStringLiteral("t"));
    // No provider answer is scripted because the message has to be stopped before it gets that
    // far.
    const Reply blocked = send(Json{{"to", number(91).toStdString()}, {"body", "One more offer"}}, QStringLiteral("agent3"));
    EXPECT_EQ(text(blocked.json()["results"][0], "reason"), "Opted out of text messages");

    ASSERT_EQ(event(eventId("start"), "message.received", inbound(QStringLiteral("in-%1-start").arg(tag), 91, "UNSTOP")).status, 200);
    EXPECT_FALSE(optedOut(91));
    EXPECT_EQ(contactOptedOut(), QStringLiteral("f"));
    // Sending again shows that the start word lifted the block itself, not just the flags that
    // display it.
    providerTakes(QStringLiteral("prov-%1-again").arg(tag));
    EXPECT_EQ(send(Json{{"to", number(91).toStdString()}, {"body", "Welcome back"}}, QStringLiteral("agent3")).json().value("sent", 0), 1);
}

TEST_F(SmsEventsTest, StatusEventsOnlyMoveAMessageForward) {
    companyNumber(1, QStringLiteral("agent3"));
    const QString delivered = sentMessage(92, QStringLiteral("prov-%1-ok").arg(tag));
    const QString failed = sentMessage(93, QStringLiteral("prov-%1-ko").arg(tag));
    // Title and detail differ so that the check on error_message below can tell which of them was
    // stored.
    const Json carrierError = Json::array({{{"code", "30003"}, {"title", "Unreachable"}, {"detail", "The handset is switched off."}}});
    // The steps build on each other and their order matters: `expected` is the status of `row`
    // after that step and all before it. The first message goes to sent, then delivered, and a
    // late sent or failure leaves it there. The second fails, and a late sent or delivered does
    // not revive it. The last step names a message id that no row has; it is still acknowledged
    // and the row stays as it was.
    const struct {
        const char* type;
        QString row;
        Json payload;
        const char* expected;
    } steps[] = {
        {"message.sent", delivered, status(QStringLiteral("prov-%1-ok").arg(tag), "sent"), "sent"},
        {"message.finalized", delivered, status(QStringLiteral("prov-%1-ok").arg(tag), "delivered"), "delivered"},
        {"message.sent", delivered, status(QStringLiteral("prov-%1-ok").arg(tag), "sent"), "delivered"},
        {"message.finalized", delivered, status(QStringLiteral("prov-%1-ok").arg(tag), "delivery_failed", carrierError), "delivered"},
        {"message.finalized", failed, status(QStringLiteral("prov-%1-ko").arg(tag), "delivery_failed", carrierError), "delivery_failed"},
        {"message.sent", failed, status(QStringLiteral("prov-%1-ko").arg(tag), "sent"), "delivery_failed"},
        {"message.finalized", failed, status(QStringLiteral("prov-%1-ko").arg(tag), "delivered"), "delivery_failed"},
        {"message.finalized", failed, status(QStringLiteral("prov-unknown-%1").arg(tag), "delivered"), "delivery_failed"},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(n);
        // Each step gets a new event id, s1 to s8, so the third, which repeats the first one's
        // payload, is judged by the message's status and not dismissed as a redelivery. The trace
        // above shows n before the increment, so it reads 0 for s1.
        ASSERT_EQ(event(eventId(QStringLiteral("s%1").arg(++n)), step.type, step.payload).status, 200);
        EXPECT_EQ(text(logRow(step.row), "status"), step.expected);
    }
    EXPECT_EQ(text(logRow(failed), "error_message"), "The handset is switched off.");
    // The late failure carried an error too, and ignoring it has to include its text.
    EXPECT_TRUE(logRow(delivered)["error_message"].is_null());
    EXPECT_EQ(value(QStringLiteral("select delivered_at is not null and sent_at is not null from sms_logs where id = '%1'").arg(delivered)),
              QStringLiteral("t"));
}

TEST_F(SmsEventsTest, DueMessagesGoOutAfterARestartUnlessTheRecipientIsNowBlocked) {
    companyNumber(1, QStringLiteral("agent3"));
    // Taken from the test's clock, which the dispatcher also goes by, so advancing that clock
    // makes the messages due without real waiting.
    const QString at = clock.now().addSecs(120).toString(Qt::ISODateWithMs);
    QString ids[2];
    // ids[0] belongs to number 94, which stays reachable, and ids[1] to number 95, which opts out
    // before the time comes.
    for (int i : {0, 1}) {
        const Reply stored = send(Json{{"to", number(94 + i).toStdString()}, {"body", "Reminder: tomorrow at 9"}, {"scheduled_for", at.toStdString()}},
                                  QStringLiteral("agent3"));
        ids[i] = QString::fromStdString(text(stored.json()["results"][0], "id"));
    }
    EXPECT_EQ(QCoro::waitFor(dispatcher->run()), 0);  // not due yet
    EXPECT_EQ(providerCalls(), 0);

    // The recipient of the second opts out meanwhile; the gateway restarts (new services, same rows).
    client.sql(QStringLiteral("insert into internal.sms_opt_outs (phone_number, keyword) values ('%1', 'STOP')").arg(number(95)));
    // Three minutes is past the 120 seconds set above, so both messages are due at the next run.
    clock.advance(std::chrono::minutes(3));
    providerTakes(QStringLiteral("prov-%1-due").arg(tag));
    // The new services share only the connection and the HTTP client with the old ones, so
    // whatever they know of the two messages comes from the database.
    zelmo::gateway::SmsStore restartedStore(*db);
    zelmo::gateway::SmsSender restartedSender(restartedStore, *providerClient);
    zelmo::gateway::ScheduledSmsDispatcher restarted(restartedStore, restartedSender, clock);
    // The result counts messages that went out: both were due, but the blocked one is not
    // included.
    EXPECT_EQ(QCoro::waitFor(restarted.run()), 1);

    EXPECT_EQ(providerCalls(), 1);
    const Json sent = logRow(ids[0]);
    EXPECT_EQ(text(sent, "status"), "sending");
    EXPECT_EQ(text(sent, "provider_message_id"), QStringLiteral("prov-%1-due").arg(tag).toStdString());
    EXPECT_EQ(text(thread(number(1), number(94)), "last_message_preview"), "Reminder: tomorrow at 9");
    const Json blocked = logRow(ids[1]);
    // The block is checked again at sending time, and the refused message is closed with its
    // reason instead of staying scheduled.
    EXPECT_EQ(text(blocked, "status"), "rejected");
    EXPECT_EQ(text(blocked, "error_message"), "Opted out of text messages");
    // Holds whether the conversation is missing or exists without a preview, because a missing row
    // reads as null too.
    EXPECT_TRUE(thread(number(1), number(95))["last_message_preview"].is_null());
    EXPECT_EQ(QCoro::waitFor(restarted.run()), 0);  // each goes once
    EXPECT_EQ(providerCalls(), 1);
}

}  // namespace
