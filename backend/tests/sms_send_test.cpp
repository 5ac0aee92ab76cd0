// "send-sms" on a gateway inside the test over the running backend's database: what it refuses, the
// number it sends from, the recipients it blocks, what it stores for later, and the states a message
// ends in when the provider takes, refuses or never answers it.
#include "sms_backend_fixture.h"

#include <testing/event_loop.h>

using zelmo::Json;
using zelmo::backend_tests::text;
using zelmo::backend_tests::awaitReply;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SmsBackendTest;

namespace {

// Adds only a request builder to the fixture. The tests store company numbers, set up the
// provider's answer where one is expected, send, and then compare the reply with the stored rows
// and the number of provider calls. A refusal is thus shown to have left nothing behind, not
// merely to have answered with an error.
class SmsSendTest : public SmsBackendTest {
protected:
    // Gives the smallest valid request. Sender and time are left out, so a test adds from_number
    // or scheduled_for to the returned object. The text is copied into the Json, so the pointer
    // has to live only until the call returns.
    Json body(int to, const char* message = "Hello there") const {
        return Json{{"to", number(to).toStdString()}, {"body", message}};
    }
};

// The refusals come first and one accepted message last, so the closing counts cover both:
// anything a refused request had written or sent would push them above one.
TEST_F(SmsSendTest, MalformedRequestsAndOutsidersAreRefusedWithoutWritingAnything) {
    // agent3 holds a number, so a refusal in the agent3 rows comes from the request itself and not
    // from lacking a sender.
    companyNumber(1, QStringLiteral("agent3"));
    const std::string to = number(50).toStdString();
    // The error is a fragment that is searched for in the reply, so the wording around it may
    // change without breaking the test.
    struct Case {
        const char* what;
        Json request;
        const char* who = "agent3";
        int status = 400;
        const char* error;
    };
    // Each row spoils one thing in an otherwise usable request. The member row spoils nothing, so
    // its 403 comes from the caller's role alone. A long GSM text carries 153 characters per
    // segment, so 10 * 153 + 1 = 1531 characters need an eleventh.
    const Case cases[] = {
        {"national number", {{"to", "6465550123"}, {"body", "Hi"}}, "agent3", 400, "international format"},
        {"no number", {{"body", "Hi"}}, "agent3", 400, "international format"},
        {"number of another type", {{"to", 16465550123}, {"body", "Hi"}}, "agent3", 400, "international format"},
        {"a number no country has", {{"to", "+15550100001"}, {"body", "Hi"}}, "agent3", 400, "Not a dialable number"},
        {"digits left of a mistyped number", {{"to", "+21255511"}, {"body", "Hi"}}, "agent3", 400, "Not a dialable number"},
        {"blank body", {{"to", to}, {"body", " \n\t "}}, "agent3", 400, "Type a message"},
        {"eleven segments", {{"to", to}, {"body", std::string(10 * 153 + 1, 'a')}}, "agent3", 400, "longer than 10"},
        {"sender of another type", {{"to", to}, {"body", "Hi"}, {"from_number", 5}}, "agent3", 400, "must be a phone number"},
        {"media that is no web address", {{"to", to}, {"body", "Hi"}, {"media_urls", {"file:///etc/passwd"}}}, "agent3", 400, "web addresses"},
        {"unreadable schedule", {{"to", to}, {"body", "Hi"}, {"scheduled_for", "tomorrow at noon"}}, "agent3", 400, "not a valid date"},
        {"member", {{"to", to}, {"body", "Hi"}}, "member", 403, "Only staff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = send(c.request, QString::fromLatin1(c.who));
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_NE(text(reply.json(), "error").find(c.error), std::string::npos) << reply.body.constData();
    }
    // Ten full segments still go.
    providerTakes(QStringLiteral("prov-%1-long").arg(tag));
    // 1530 characters fill exactly ten segments, one character fewer than the refused text above.
    // The temporary string lives until the end of the statement, so its c_str() is still valid
    // while body() copies it.
    const Reply longest = send(body(50, std::string(10 * 153, 'a').c_str()), QStringLiteral("agent3"));
    EXPECT_EQ(longest.json().value("sent", 0), 1) << longest.body.constData();
    EXPECT_EQ(providerCalls(), 1);
    EXPECT_EQ(logsTo(number(50)), 1);
}

// Number 1 belongs to agent3 and number 4 to agent4. Numbers 2 and 3 have no holder and differ in
// status, so the refusal of number 3 comes from its being released and not from someone else
// holding it.
TEST_F(SmsSendTest, SenderIsTheAskedNumberOrTheCallersOrTheConversationsOrTheFirstFreeOne) {
    companyNumber(1, QStringLiteral("agent3"));
    companyNumber(2, QString());
    companyNumber(3, QString(), "released");
    companyNumber(4, QStringLiteral("agent4"));
    providerTakes(QStringLiteral("prov-%1").arg(tag));
    // agent2 holds no number; the oldest free number is whichever the company has had longest.
    const std::string firstFree = value(QStringLiteral("select phone_number from phone_numbers where status = 'active' and supports_sms "
                                                       "and assigned_user_id is null order by created_at, phone_number limit 1"))
                                      .toStdString();
    const std::string own = number(1).toStdString();
    const std::string free = number(2).toStdString();
    struct Case {
        const char* what;
        const char* who;
        int to;
        Json from;  // null: none sent
        int status;
        std::string expected;  // the sender, or part of the refusal
    };
    // The order of the rows matters. The third sends to recipient 53 from the free number, which
    // creates the conversation that the last row relies on: agent2 writes to 53 as well and must
    // get that conversation's number instead of the first free one. The other recipients are used
    // once, so no earlier conversation decides their sender.
    const Case cases[] = {
        {"own number", "agent3", 51, nullptr, 200, own},
        {"empty counts as none", "agent3", 52, "", 200, own},
        {"a free number asked for", "agent3", 53, free, 200, free},
        {"someone else's number", "agent3", 54, number(4).toStdString(), 403, "You cannot send from that number."},
        {"a number out of service", "agent3", 55, number(3).toStdString(), 403, "You cannot send from that number."},
        {"an admin and an agent's number", "admin", 56, own, 403, "You cannot send from that number."},
        {"an unknown number", "super-admin", 57, "+15550009999", 403, "You cannot send from that number."},
        {"no own number: the first free one", "agent2", 58, nullptr, 200, firstFree},
        {"no own number: the conversation's", "agent2", 53, nullptr, 200, free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The provider's id is made from both recipient and caller, because recipient 53 occurs
        // twice, once for agent3 and once for agent2.
        providerTakes(QStringLiteral("prov-%1-%2").arg(tag).arg(c.to) + QLatin1String(c.who));
        Json request = body(c.to);
        // A null leaves the field out of the request, while the empty string is really sent, so
        // the two ways of naming no sender are tested separately.
        if (!c.from.is_null()) {
            request["from_number"] = c.from;
        }
        const Reply reply = send(request, QString::fromLatin1(c.who));
        ASSERT_EQ(reply.status, c.status) << reply.body.constData();
        // A refusal carries no results to read, so the loop goes on after comparing the whole
        // error text.
        if (c.status != 200) {
            EXPECT_EQ(text(reply.json(), "error"), c.expected);
            continue;
        }
        const Json result = reply.json()["results"][0];
        EXPECT_EQ(text(result, "status"), "sent") << reply.body.constData();
        // The sender is read from the stored row, because that is the number the message is
        // recorded under.
        EXPECT_EQ(text(logRow(QString::fromStdString(text(result, "id"))), "from_number"), c.expected);
    }
    // Recipients 54 to 57 are those of the four refused rows. Counts cannot be negative, so a sum
    // of zero means that none of them has a row.
    EXPECT_EQ(logsTo(number(54)) + logsTo(number(55)) + logsTo(number(56)) + logsTo(number(57)), 0);
}

// Each kind of block is recorded in two places, a flag on the contact and a list of bare numbers.
// Recipients 60 and 62 are set up through the flag, 61 and 63 through the list without a contact
// being created, so neither source can stand in for the other.
TEST_F(SmsSendTest, OptedOutAndDoNotCallRecipientsAreBlockedBeforeAnythingIsWritten) {
    companyNumber(1, QStringLiteral("agent"));
    contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Opted %1', '%2'").arg(tag, number(60)));
    // The contact was inserted with phone_primary only, so this update relies on the database
    // having filled phone_primary_e164 from it. If it matched no row, recipient 60 would not be
    // blocked.
    client.sql(QStringLiteral("update contacts set sms_opted_out = true where phone_primary_e164 = '%1'").arg(number(60)));
    client.sql(QStringLiteral("insert into internal.sms_opt_outs (phone_number, keyword) values ('%1', 'STOP')").arg(number(61)));
    contact(QStringLiteral("full_name, phone_mobile, is_dnc"), QStringLiteral("'Dnc %1', '%2', true").arg(tag, number(62)));
    client.sql(QStringLiteral("insert into dnc_list (phone_number, reason) values ('%1', 'test')").arg(number(63)));
    const struct {
        int to;
        const char* reason;
    } cases[] = {{60, "Opted out of text messages"}, {61, "Opted out of text messages"},
                 {62, "On the Do Not Call list"}, {63, "On the Do Not Call list"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const Reply reply = send(body(c.to), QStringLiteral("admin"));
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        // A blocked recipient is an outcome and not an error: the status is 200 and the reason
        // stands in the results. The whole reply is compared, so an additional field or result
        // fails the test too.
        EXPECT_EQ(reply.json(), (Json{{"sent", 0}, {"scheduled", 0}, {"blocked", 1},
                                      {"results", {{{"to", number(c.to).toStdString()}, {"status", "blocked"}, {"reason", c.reason}}}}}));
        EXPECT_EQ(logsTo(number(c.to)), 0);
        // Sending also creates a conversation, so the absence of a message row alone would not
        // show that nothing was written.
        EXPECT_EQ(count(QStringLiteral("select 1 from sms_threads where contact_number = '%1'").arg(number(c.to))), 0);
    }
    EXPECT_EQ(providerCalls(), 0);
}

TEST_F(SmsSendTest, ATextStillHoldingAPlaceholderIsBlockedBeforeAnythingIsWritten) {
    companyNumber(1, QStringLiteral("agent"));
    // The reason names each placeholder once, in order of appearance and with outer blanks
    // trimmed. In the first row {{ company_name }} is reported as {{company_name}} and the second
    // {{first_name}} is dropped. Inner blanks stay, as in {{not one}}, an empty pair is reported
    // as {{}}, and single braces are ignored.
    const struct {
        const char* what;
        Json request;
        const char* reason;  // none: sent
    } cases[] = {
        {"template left as it was", {{"body", "Hi {{first_name}}, sorry we missed you. {{ company_name }} {{first_name}}"}},
         "The message still holds {{first_name}}, {{company_name}}: fill in or remove each before sending."},
        {"for later", {{"body", "See you {{\nappointment_date }}"}, {"scheduled_for", "2099-01-01T10:00:00Z"}},
         "The message still holds {{appointment_date}}: fill in or remove each before sending."},
        {"whatever stands between the braces", {{"body", "Reply {YES} or {{ not one }}{{}}"}},
         "The message still holds {{not one}}, {{}}: fill in or remove each before sending."},
        {"braces that are no placeholder", {{"body", "Reply {YES} or {NO} }}{{"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json request = c.request;
        request["to"] = number(64).toStdString();
        // Only the row without a reason may reach the provider, so only that one gets an answer
        // prepared.
        if (!c.reason) {
            providerTakes(QStringLiteral("prov-%1-braces").arg(tag));
        }
        const Reply reply = send(request, QStringLiteral("agent"));
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        if (c.reason) {
            EXPECT_EQ(reply.json(), (Json{{"sent", 0}, {"scheduled", 0}, {"blocked", 1},
                                          {"results", {{{"to", number(64).toStdString()}, {"status", "blocked"}, {"reason", c.reason}}}}}));
        } else {
            EXPECT_EQ(reply.json().value("sent", 0), 1) << reply.body.constData();
        }
    }
    // All four rows write to the same recipient, so one stored row and one call belong to the
    // message that went out. The message for later was therefore blocked when it was submitted,
    // not stored to be checked when due.
    EXPECT_EQ(logsTo(number(64)), 1);
    EXPECT_EQ(providerCalls(), 1);
}

// The two times lie one second either side of the limit: 61 seconds ahead is stored, 59 seconds
// ahead is sent at once. Both are counted from the fixture's clock.
TEST_F(SmsSendTest, AMessageForLaterIsStoredAndOneForWithinAMinuteGoesNow) {
    companyNumber(1, QStringLiteral("agent3"));
    Json later = body(70, "See you tomorrow");
    // Given with an offset (UTC+8), stored as the same instant.
    const QDateTime at = clock.now().addSecs(61);
    // An instant of 12:00 UTC is written here as 20:00+08:00. A server that dropped the offset
    // would store it eight hours late, and the comparison below would fail.
    later["scheduled_for"] = at.toOffsetFromUtc(8 * 3600).toString(Qt::ISODateWithMs).toStdString();
    const Reply stored = send(later, QStringLiteral("agent3"));
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    const Json reply = stored.json();
    EXPECT_EQ(reply.value("scheduled", 0), 1);
    EXPECT_EQ(reply.value("sent", -1), 0);
    const Json row = logRow(QString::fromStdString(text(reply["results"][0], "id")));
    EXPECT_EQ(text(row, "status"), "scheduled");
    EXPECT_EQ(row["scheduled"], true);
    // The database compares the two as instants, so the time zone or format in which it prints the
    // column does not matter.
    EXPECT_EQ(value(QStringLiteral("select scheduled_for = '%1'::timestamptz from sms_logs where to_number = '%2'")
                        .arg(at.toUTC().toString(Qt::ISODateWithMs), number(70))),
              QStringLiteral("t"));
    EXPECT_EQ(text(row, "user_id"), userId(QStringLiteral("agent3")).toStdString());
    // The conversation exists (the message shows in it) but does not show it as its latest yet.
    const Json conversation = thread(number(1), number(70));
    EXPECT_EQ(text(row, "thread_id"), text(conversation, "id"));
    EXPECT_TRUE(conversation["last_message_preview"].is_null());
    EXPECT_EQ(providerCalls(), 0);

    providerTakes(QStringLiteral("prov-%1-soon").arg(tag));
    Json soon = body(71);
    soon["scheduled_for"] = clock.now().addSecs(59).toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(send(soon, QStringLiteral("agent3")).json().value("sent", 0), 1);
    EXPECT_EQ(providerCalls(), 1);
}

// Four messages go to one recipient and end in different ways: answered without an id, taken,
// refused, and not answered. The contact is stored first, so that the conversation and the row can
// be linked to it.
TEST_F(SmsSendTest, TheProviderTakingRefusingOrNeverAnsweringEachLeaveAWholeRow) {
    companyNumber(1, QStringLiteral("agent3"));
    const QString contactId = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Client %1', '%2'").arg(tag, number(80)));

    // While the provider has not answered, the conversation and its 'sending' message are both there.
    const std::string held = "Are you free on Friday? €";
    // The request is only started here, so that the database can be looked at while the provider
    // still holds it. The gateway runs inside the test, so the event loop has to keep turning for
    // the request to get as far as the provider.
    QNetworkReply* pending = startSend(body(80, held.c_str()), QStringLiteral("agent3"));
    zelmo::testing::pumpUntil([&] { return provider->held() == 1; });
    const Json sending = thread(number(1), number(80));
    EXPECT_EQ(text(sending, "last_message_preview"), held);
    EXPECT_EQ(text(sending, "contact_id"), contactId.toStdString());
    EXPECT_EQ(text(sending, "assigned_user_id"), userId(QStringLiteral("agent3")).toStdString());
    const QString heldId = value(QStringLiteral("select id from sms_logs where to_number = '%1'").arg(number(80)));
    Json row = logRow(heldId);
    EXPECT_EQ(text(row, "status"), "sending");
    EXPECT_EQ(text(row, "thread_id"), text(sending, "id"));
    EXPECT_EQ(text(row, "contact_id"), contactId.toStdString());
    // The euro sign is a GSM extension character and costs two units, which makes 26 units for
    // this text, well within one segment.
    EXPECT_EQ(row["segments"], 1);
    // The stub echoes the request back, which names no message: the provider did not take it.
    const Json request = Json::parse(provider->received().front().body.toStdString());
    EXPECT_EQ(request, (Json{{"from", number(1).toStdString()}, {"to", number(80).toStdString()}, {"text", held}}));
    EXPECT_EQ(provider->received().front().authorization, "Bearer sms-api-key-test");
    // The held answer has to be released before the reply is awaited, since the gateway answers
    // only after the provider has.
    provider->release();
    EXPECT_EQ(text(awaitReply(pending).json()["results"][0], "status"), "rejected");

    providerTakes(QStringLiteral("prov-%1-taken").arg(tag));
    const Reply taken = send(body(80, "Second"), QStringLiteral("agent3"));
    row = logRow(QString::fromStdString(text(taken.json()["results"][0], "id")));
    EXPECT_EQ(taken.json().value("sent", 0), 1);
    EXPECT_EQ(text(row, "status"), "sending");  // the provider's events move it on
    EXPECT_EQ(text(row, "provider_message_id"), QStringLiteral("prov-%1-taken").arg(tag).toStdString());
    // "Second" would fit one segment by the gateway's own count, so the 2 shows that the
    // provider's figure replaces it.
    EXPECT_EQ(row["segments"], 2);  // as the provider counted
    EXPECT_DOUBLE_EQ(row.value("cost", 0.0), 0.015);

    providerRefuses(422, "The destination cannot receive text messages.");
    const Reply refused = send(body(80, "Third"), QStringLiteral("agent3"));
    // The gateway did its work even though the provider refused, so the request succeeds and the
    // refusal stands in the message's result.
    ASSERT_EQ(refused.status, 200);
    EXPECT_EQ(refused.json().value("sent", -1), 0);
    const Json refusedResult = refused.json()["results"][0];
    EXPECT_EQ(text(refusedResult, "status"), "rejected");
    row = logRow(QString::fromStdString(text(refusedResult, "id")));
    EXPECT_EQ(text(row, "status"), "rejected");
    EXPECT_EQ(text(row, "error_message"), "The provider refused the message (422): The destination cannot receive text messages.");
    EXPECT_EQ(text(refusedResult, "error"), text(row, "error_message"));

    providerDown();
    const Reply unanswered = send(body(80, "Fourth"), QStringLiteral("agent3"));
    const Json failedResult = unanswered.json()["results"][0];
    // No answer ends in delivery_failed, apart from the rejected of a provider that did answer.
    EXPECT_EQ(text(failedResult, "status"), "delivery_failed") << unanswered.body.constData();
    row = logRow(QString::fromStdString(text(failedResult, "id")));
    EXPECT_EQ(text(row, "status"), "delivery_failed");
    // The text depends on how the connection failed, so it only has to be there.
    EXPECT_FALSE(text(row, "error_message").empty());
    EXPECT_EQ(text(thread(number(1), number(80)), "last_message_preview"), "Fourth");
    // The failed messages keep their rows too, one for each of the four attempts.
    EXPECT_EQ(logsTo(number(80)), 4);
}

}  // namespace
