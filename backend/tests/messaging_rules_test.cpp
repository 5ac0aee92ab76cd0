// Row rules of conversations, messages, numbers, templates, attachments and the mail settings per
// caller, the two messaging procedures, and what a deleted message tells its conversation's stream,
// against the running backend.
#include "contacts_leads_fixture.h"
#include "phoenix_socket.h"

#include "testing/event_loop.h"

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::ContactsLeadsTest;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;

namespace {

// Sets up rows straight through SQL, where the row rules do not stand in the way, and lets the
// tests act on them through REST and RPC as a named caller. Every row that TearDown has to find
// carries `tag` in its number or its name.
class MessagingRulesTest : public ContactsLeadsTest {
protected:
    void TearDown() override {
        if (BackendClient::configured()) {
            // The tag inside the pattern keeps the deletes to this test's own rows. Both values go
            // into one arg() call, which fills every placeholder in a single pass, so the percent
            // sign that ends `numbers` is not read as a placeholder itself.
            const QString numbers = QStringLiteral("+1646") + tag + QStringLiteral("%");
            client.sql(QStringLiteral("delete from sms_threads where our_number like '%1'; delete from phone_numbers where phone_number like '%1'; "
                                      "delete from booking_categories where name like 'Messaging %2%'; delete from sms_templates where name like 'Messaging %2%'")
                           .arg(numbers, tag));
        }
        ContactsLeadsTest::TearDown();
    }

    // A number of this test held by `who` (or nobody), with its status.
    void phoneNumber(int n, const QString& who, const char* status = "active") {
        // The quotes belong to the id and not to the statement, so that an empty `who` can become
        // a bare SQL null instead of the text 'null'.
        client.sql(QStringLiteral("insert into phone_numbers (phone_number, assigned_user_id, status) values ('%1', %2, '%3')")
                       .arg(number(n), who.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + userId(who) + QLatin1Char('\''),
                            QLatin1String(status)));
    }
    // A conversation on our number `n`, held by `who` (or nobody), as the server writes it.
    QString thread(int n, const QString& who, int unread = 0) {
        // The contact number depends on the tag alone, so conversations of one test differ only by
        // our number `n`. The first arg() call fills %1 to %3, which leaves %4 for the unread
        // count.
        return value(QStringLiteral("insert into sms_threads (our_number, contact_number, assigned_user_id, unread_count) "
                                    "values ('%1', '+15550100%2', %3, %4) returning id")
                         .arg(number(n), tag, who.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + userId(who) + QLatin1Char('\''))
                         .arg(unread));
    }
    // A message of `threadId` sent by `who` (an inbound one when empty), with its cost.
    QString message(const QString& threadId, const QString& who, const QString& cost = QStringLiteral("null")) {
        // An empty `who` decides two columns at once: no sender, and the direction inbound. `cost`
        // goes into the statement unquoted, so it must be SQL text such as null or 0.0075.
        return value(QStringLiteral("insert into sms_logs (thread_id, user_id, direction, body, status, cost) "
                                    "values ('%1', %2, '%3', 'Hello %4', 'delivered', %5) returning id")
                         .arg(threadId, who.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + userId(who) + QLatin1Char('\''),
                              who.isEmpty() ? QStringLiteral("inbound") : QStringLiteral("outbound"), tag, cost));
    }
    // Selecting by id gives one row when the caller may touch it and none otherwise, which is what
    // the 1 and 0 in the rule tables count.
    static QString byId(const char* table, const QString& id) {
        return QLatin1String(table) + QStringLiteral("?select=id&id=eq.") + id;
    }
};

// Sets up every way to reach a conversation or a message: holding the conversation, holding the
// number it runs on, having sent the message, or being an admin. Each caller is then checked
// against rows that lie just outside their reach.
TEST_F(MessagingRulesTest, ConversationsAndMessagesReachTheirHoldersAndAdminsOnly) {
    // Number 1 is agent3's, number 2 is active and held by nobody, number 3 is held by nobody but
    // released, and number 4 is agent4's. Agent3 must therefore list 2 of them, numbers 1 and 2,
    // and the admin all 4.
    phoneNumber(1, QStringLiteral("agent3"));
    phoneNumber(2, QString());
    phoneNumber(3, QString(), "released");
    phoneNumber(4, QStringLiteral("agent4"));
    const QString onNumber = thread(1, QString());                       // runs on agent3's number
    // Numbers 5 and 6 have no row in phone_numbers, so these two conversations can be reached
    // through their own holder but not through a number's.
    const QString held = thread(5, QStringLiteral("agent2"));            // held by agent2
    const QString others = thread(6, QStringLiteral("admin"));
    const QString inbound = message(onNumber, QString());
    const QString heldInbound = message(held, QString());
    const QString sentByAgent3 = message(others, QStringLiteral("agent3"));  // sent into a conversation agent3 does not read
    // A message of its own for the delete rules, so that `heldInbound` stays in place for the
    // reads.
    const QString doomed = message(held, QString());
    // A plus sign has to be written %2B in a query string, where a bare one reads as a space. The
    // closing asterisk is PostgREST's wildcard for like.
    const QString numbers = QStringLiteral("phone_numbers?select=id&phone_number=like.%2B1646") + tag + QStringLiteral("*");
    // Number 7 has no conversation yet, so the 403 expected for this row cannot stem from a clash
    // with an existing one.
    const Json newThread{{"our_number", number(7).toStdString()}, {"contact_number", "+15550199999"}};

    // The last field is the number of rows the request reaches, or the refusing status as a
    // negative number. A 0 means the request was accepted but matched no row the caller may touch,
    // as when agent2 deletes `inbound`; -403 means the operation itself is denied, for super
    // admins too. Order counts for deletes: member's attempt on `doomed` must leave it there for
    // agent2, and `sentByAgent3` goes after its reads.
    const AccessRule cases[] = {
        {"agent3", "GET", byId("sms_threads", onNumber), nullptr, 1},
        {"agent3", "GET", byId("sms_threads", held), nullptr, 0},
        {"agent2", "GET", byId("sms_threads", held), nullptr, 1},
        {"agent2", "GET", byId("sms_threads", onNumber), nullptr, 0},
        {"admin", "GET", byId("sms_threads", onNumber), nullptr, 1},
        {"member", "GET", byId("sms_threads", held), nullptr, 0},
        {"agent2", "POST", QStringLiteral("sms_threads?select=id"), newThread, -403},
        {"super-admin", "POST", QStringLiteral("sms_threads?select=id"), newThread, -403},
        {"agent2", "PATCH", byId("sms_threads", held), {{"unread_count", 0}}, -403},
        {"super-admin", "DELETE", byId("sms_threads", others), nullptr, -403},

        {"agent3", "GET", byId("sms_logs", inbound), nullptr, 1},
        {"agent3", "GET", byId("sms_logs", sentByAgent3), nullptr, 1},
        {"agent3", "GET", byId("sms_logs", heldInbound), nullptr, 0},
        {"agent2", "GET", byId("sms_logs", heldInbound), nullptr, 1},
        {"agent2", "GET", byId("sms_logs", sentByAgent3), nullptr, 0},
        {"admin", "GET", byId("sms_logs", sentByAgent3), nullptr, 1},
        {"member", "GET", byId("sms_logs", heldInbound), nullptr, 0},
        {"admin", "POST", QStringLiteral("sms_logs?select=id"), {{"thread_id", held.toStdString()}, {"direction", "outbound"}, {"body", "x"}}, -403},
        {"agent2", "PATCH", byId("sms_logs", heldInbound), {{"status", "delivered"}}, -403},
        {"agent2", "DELETE", byId("sms_logs", inbound), nullptr, 0},
        {"member", "DELETE", byId("sms_logs", doomed), nullptr, 0},
        {"agent2", "DELETE", byId("sms_logs", doomed), nullptr, 1},
        {"agent3", "DELETE", byId("sms_logs", sentByAgent3), nullptr, 1},

        // Staff read their own number and the shared active ones; admins every one.
        {"agent3", "GET", numbers, nullptr, 2},
        {"member", "GET", numbers, nullptr, 0},
        {"admin", "GET", numbers, nullptr, 4},
    };
    expectRules(cases);

    // A number given up takes its conversations with it.
    client.sql(QStringLiteral("update phone_numbers set status = 'released' where phone_number = '%1'").arg(number(1)));
    // The table above expected 1 for both of these reads. The number is still assigned to agent3,
    // so the 0 comes from the status alone, and `inbound` still exists because agent2's delete
    // matched nothing.
    EXPECT_EQ(outcome(rest("GET", byId("sms_threads", onNumber), nullptr, QStringLiteral("agent3"))), 0);
    EXPECT_EQ(outcome(rest("GET", byId("sms_logs", inbound), nullptr, QStringLiteral("agent3"))), 0);
}

// Checks that both procedures keep to the row rules: mark_thread_read answers 404 for a
// conversation the caller cannot read, and sms_cost_total leaves out the messages they cannot
// read.
TEST_F(MessagingRulesTest, MarkingReadAndTheCostTotalKeepToWhatTheCallerReads) {
    const QString held = thread(1, QStringLiteral("agent2"), 3);
    const QString others = thread(2, QStringLiteral("agent3"), 5);
    // Reads the stored count through SQL, so a refused call can be checked for side effects even
    // where its caller could not see the row.
    const auto unread = [&](const QString& id) { return value(QStringLiteral("select unread_count from sms_threads where id = '%1'").arg(id)); };
    const Json heldArgument{{"p_thread_id", held.toStdString()}};
    const Json othersArgument{{"p_thread_id", others.toStdString()}};

    // The answer is 404 and not 403, the same as for a conversation that does not exist. The
    // counts of 5 and 3 checked next show that a refused call changes nothing.
    EXPECT_EQ(rpc("mark_thread_read", othersArgument, QStringLiteral("agent2")).status, 404);
    EXPECT_EQ(rpc("mark_thread_read", heldArgument, QStringLiteral("member")).status, 404);
    EXPECT_EQ(unread(others), QStringLiteral("5"));
    EXPECT_EQ(unread(held), QStringLiteral("3"));
    // Without p_shown_through the whole count is cleared, here from 3 to 0.
    const Reply marked = rpc("mark_thread_read", heldArgument, QStringLiteral("agent2"));
    EXPECT_LT(marked.status, 300) << marked.body.constData();
    EXPECT_EQ(unread(held), QStringLiteral("0"));
    // The admin holds neither conversation; being able to read it is enough to mark it.
    EXPECT_LT(rpc("mark_thread_read", othersArgument, QStringLiteral("admin")).status, 300);
    EXPECT_EQ(unread(others), QStringLiteral("0"));

    // Read through a shown message: what came in after it stays unread; a message of another
    // conversation clears nothing.
    const QString seen = message(held, QString());
    message(held, QStringLiteral("agent2"));
    message(held, QString());
    message(held, QString());
    // Sets the count by hand to match the three inbound messages, so the checks below start from 3
    // whatever the inserts did to it.
    client.sql(QStringLiteral("update sms_threads set unread_count = 3 where id = '%1'").arg(held));
    const auto through = [&](const QString& messageId) {
        return rpc("mark_thread_read", Json{{"p_thread_id", held.toStdString()}, {"p_shown_through", messageId.toStdString()}},
                   QStringLiteral("agent2"));
    };
    // The message belongs to `others` while the call names `held`. The call succeeds, yet the
    // count has to stay at 3.
    EXPECT_LT(through(message(others, QString())).status, 300);
    EXPECT_EQ(unread(held), QStringLiteral("3"));
    const Reply partly = through(seen);
    EXPECT_LT(partly.status, 300) << partly.body.constData();
    EXPECT_EQ(unread(held), QStringLiteral("2"));
    // The reverse mix: agent2 can read the message but not the conversation named, and the
    // conversation decides, hence 404.
    EXPECT_EQ(rpc("mark_thread_read", Json{{"p_thread_id", others.toStdString()}, {"p_shown_through", seen.toStdString()}},
                  QStringLiteral("agent2")).status, 404);

    // The total moves by the costs of messages the caller reads, as a JSON number.
    const auto total = [&](const char* who) {
        const Reply reply = rpc("sms_cost_total", Json::object(), QString::fromLatin1(who));
        EXPECT_TRUE(reply.json().is_number()) << reply.body.constData();
        return reply.json().is_number() ? reply.json().get<double>() : -1.0;
    };
    // Totals are compared as differences, because the callers may already read messages from
    // before this test.
    const double agentBefore = total("agent2");
    const double adminBefore = total("admin");
    message(held, QString(), QStringLiteral("0.0075"));
    const QString costly = message(others, QStringLiteral("agent3"), QStringLiteral("1.25"));
    // Agent2 gains only the 0.0075 in their own conversation, while the admin gains 0.0075 + 1.25
    // = 1.2575. The tolerance covers the rounding of subtracted doubles.
    EXPECT_NEAR(total("agent2") - agentBefore, 0.0075, 1e-9);
    EXPECT_NEAR(total("admin") - adminBefore, 1.2575, 1e-9);
    // Member reads no message at all, so their total is compared as it stands, and it must be the
    // number 0 and not null.
    EXPECT_EQ(total("member"), 0.0);
    // A single row's cost must also arrive as a JSON number; the text "1.25" would not compare
    // equal.
    EXPECT_EQ(rest("GET", QStringLiteral("sms_logs?select=cost&id=eq.") + costly, nullptr, QStringLiteral("admin")).json(),
              (Json::array({{{"cost", 1.25}}})));
}

// The badge's total: unread messages summed over the conversations the caller reads, as a whole number.
TEST_F(MessagingRulesTest, TheUnreadTotalSumsTheConversationsTheCallerReads) {
    // is_number_integer() turns down a fraction or a quoted number as well, and the -1 then makes
    // the comparisons below fail without an exception.
    const auto total = [&](const char* who) {
        const Reply reply = rpc("sms_unread_total", Json::object(), QString::fromLatin1(who));
        EXPECT_TRUE(reply.json().is_number_integer()) << reply.body.constData();
        return reply.json().is_number_integer() ? reply.json().get<int>() : -1;
    };
    // Taken before the conversations exist, so only the difference counts: agent2 gains the 3 of
    // their own conversation, the admin 3 + 5 = 8.
    const int agentBefore = total("agent2");
    const int adminBefore = total("admin");
    thread(1, QStringLiteral("agent2"), 3);
    thread(2, QStringLiteral("agent3"), 5);
    EXPECT_EQ(total("agent2") - agentBefore, 3);
    EXPECT_EQ(total("admin") - adminBefore, 8);
    EXPECT_EQ(total("member"), 0);
}

// Listens to one conversation, deletes a message in it and another elsewhere, and expects a single
// change that holds nothing but the id of the first.
TEST_F(MessagingRulesTest, ADeletedMessageReachesItsConversationsStreamAsItsKeyAlone) {
    const QString held = thread(1, QStringLiteral("agent"));
    const QString elsewhere = thread(2, QStringLiteral("agent"));
    const QString gone = message(held, QString());
    const QString kept = message(elsewhere, QString());
    PhoenixSocket socket(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(socket.connected);
    // The filter works on thread_id, a column the delivered record does not carry. A client could
    // not sort out foreign deletes by itself, so the server has to do it.
    const Json binding = Json::array(
        {{{"event", "DELETE"}, {"schema", "public"}, {"table", "sms_logs"}, {"filter", "thread_id=eq." + held.toStdString()}}});
    // The join must be confirmed before the delete runs, since a change made before the
    // subscription stands would not be delivered.
    ASSERT_EQ(socket.join(QStringLiteral("realtime:thread"), client.token(QStringLiteral("agent")), binding)["payload"]["status"], "ok");

    // One statement deletes both messages, `kept` included despite its name, so a wrongly
    // delivered change for `elsewhere` would arrive at about the same time as the right one.
    client.sql(QStringLiteral("delete from sms_logs where id in ('%1', '%2')").arg(kept, gone));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !socket.changes().empty(); }, 10000));
    // The condition never holds, so this waits the full 300 ms and gives a surplus change time to
    // arrive before the count is checked.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    ASSERT_EQ(socket.changes().size(), 1u);
    EXPECT_EQ(socket.changes()[0]["type"], "DELETE");
    EXPECT_EQ(socket.changes()[0]["old_record"], (Json{{"id", gone.toStdString()}}));
}

// Deletes three messages from the newest to the oldest and checks after each which one the
// conversation shows as its last.
TEST_F(MessagingRulesTest, ADeletedMessageLeavesItsConversationsPreview) {
    const QString held = thread(1, QStringLiteral("agent2"));
    // Sets created_at explicitly, minutes apart, because the preview depends on the order of the
    // messages and that must not hang on how fast the inserts run.
    const auto add = [&](const char* body, const char* status, int minutesAgo) {
        return value(QStringLiteral("insert into sms_logs (thread_id, direction, body, status, scheduled_for, created_at) "
                                    "values ('%1', 'outbound', '%2', '%3', now() + interval '1 day', now() - interval '%4 minutes') returning id")
                         .arg(held, QLatin1String(body), QLatin1String(status))
                         .arg(minutesAgo));
    };
    const QString first = add("First", "delivered", 3);
    const QString second = add("Second", "delivered", 2);
    // The newest by created_at, but still scheduled, so it must not become the preview.
    const QString later = add("Later", "scheduled", 1);
    // Points the preview at `second` by hand, copying text and time from the same row, so the
    // start does not depend on what the inserts did.
    client.sql(QStringLiteral("update sms_threads set (last_message_preview, last_message_at) = "
                              "(select body, created_at from sms_logs where id = '%1') where id = '%2'")
                   .arg(second, held));
    // Joins two words: the stored preview, and the body of the message whose time equals
    // last_message_at. They match only when both columns moved to the same message; a dash stands
    // for null.
    const auto preview = [&] {
        return value(QStringLiteral("select coalesce(t.last_message_preview, '-') || ' ' || "
                                    "coalesce((select body from sms_logs l where l.thread_id = t.id and l.created_at = t.last_message_at), '-') "
                                    "from sms_threads t where t.id = '%1'").arg(held));
    };

    // Each step builds on the one before. Deleting the scheduled message leaves Second in place,
    // deleting Second falls back to First, and deleting First leaves no message, so both columns
    // become null. The first element spells out std::pair because that fixes the type the later
    // braces convert to.
    for (const auto& [id, expected] : {std::pair{later, "Second Second"}, {second, "First First"}, {first, "- -"}}) {
        ASSERT_EQ(outcome(rest("DELETE", byId("sms_logs", id), nullptr, QStringLiteral("agent2"))), 1);
        EXPECT_EQ(preview(), QLatin1String(expected));
    }
}

// Checks who may read and write templates and attachments, that the server and not the request
// decides the author, and which copy addresses and file paths are accepted.
TEST_F(MessagingRulesTest, TemplatesAndAttachmentsAreKeptBySuperAdminsWithPlainAddresses) {
    const QString category = value(QStringLiteral("insert into booking_categories (name) values ('Messaging %1') returning id").arg(tag));
    const std::string superAdmin = userId(QStringLiteral("super-admin")).toStdString();
    const std::string admin = userId(QStringLiteral("admin")).toStdString();
    const QString smsTemplate = value(QStringLiteral("insert into sms_templates (name, body) values ('Messaging %1', 'Hi') returning id").arg(tag));

    // Staff read SMS templates; only super admins write them, and the author is whoever saves.
    const Reply saved = rest("PATCH", QStringLiteral("sms_templates?select=created_by&id=eq.") + smsTemplate,
                             {{"body", "Hello"}, {"created_by", admin}}, QStringLiteral("super-admin"));
    EXPECT_EQ(saved.json(), (Json::array({{{"created_by", superAdmin}}}))) << saved.body.constData();
    const AccessRule templates[] = {
        {"agent", "GET", byId("sms_templates", smsTemplate), nullptr, 1},
        {"member", "GET", byId("sms_templates", smsTemplate), nullptr, 0},
        {"admin", "PATCH", byId("sms_templates", smsTemplate), {{"body", "Changed"}}, 0},
    };
    expectRules(templates);

    // Copy addresses are single plain addresses, refused as a check violation otherwise.
    const auto emailTemplate = [&](const Json& cc, const Json& bcc) {
        return rest("POST", QStringLiteral("email_templates?select=id"),
                    {{"category_id", category.toStdString()}, {"subject", "S"}, {"body_html", "<p>B</p>"}, {"cc", cc}, {"bcc", bcc}},
                    QStringLiteral("super-admin"));
    };
    // Each list breaks the rule in its own way: a display name, two addresses in one string, a
    // line break that would begin another mail header, no domain, an element that is not text, a
    // leading blank, and an object in place of a list.
    const Json refused[] = {Json::array({"Ann <ann@example.com>"}), Json::array({"ann@example.com, bob@example.com"}),
                            Json::array({"ann@example.com\r\nBcc: eve@example.com"}), Json::array({"ann"}), Json::array({1}),
                            Json::array({" ann@example.com"}), Json::object()};
    for (const Json& list : refused) {
        SCOPED_TRACE(list.dump());
        // Each list is sent once as cc and once as bcc with the other left empty, so a failure
        // points to one column.
        for (const Reply& reply : {emailTemplate(list, Json::array()), emailTemplate(Json::array(), list)}) {
            EXPECT_EQ(reply.status, 400) << reply.body.constData();
            // 23514 is PostgreSQL's code for a check violation. Comparing it tells this refusal
            // from other 400 replies, such as one for a malformed request.
            EXPECT_EQ(reply.json().value("code", std::string()), "23514") << reply.body.constData();
        }
    }
    // A plus sign and a domain of several parts are still plain addresses. The assertion has to
    // stop the test on failure, because the id is read from the reply next.
    const Reply made = emailTemplate(Json::array({"ann@example.com"}), Json::array({"records+copy@mail.example.org"}));
    ASSERT_EQ(made.status, 201) << made.body.constData();
    const std::string templateId = made.json()[0]["id"];

    // Attachments: super admins only, under their template's folder, stamped with who added them.
    const auto attachment = [&](const std::string& path) {
        return Json{{"template_id", templateId}, {"file_name", "Price list #2 é.pdf"}, {"file_path", path}, {"file_size", 10},
                    {"mime_type", nullptr}, {"created_by", admin}};
    };
    const Reply added = rest("POST", QStringLiteral("email_attachments?select=id,created_by"), attachment(templateId + "/1_price.pdf"),
                             QStringLiteral("super-admin"));
    ASSERT_EQ(added.status, 201) << added.body.constData();
    EXPECT_EQ(added.json()[0]["created_by"], superAdmin);
    const QString attached = QString::fromStdString(added.json()[0]["id"].get<std::string>());
    // The admin's insert uses a valid path, so only the role can refuse it (403), while the super
    // admin's fails on its folder (400). The read by category expects 1 template, which also shows
    // that the refused ones left no row. The admin's delete must come first, while the attachment
    // is still there.
    const AccessRule attachments[] = {
        {"admin", "GET", byId("email_attachments", attached), nullptr, 0},
        {"admin", "POST", QStringLiteral("email_attachments?select=id"), attachment(templateId + "/2_price.pdf"), -403},
        {"super-admin", "POST", QStringLiteral("email_attachments?select=id"), attachment("elsewhere/3_price.pdf"), -400},
        {"super-admin", "GET", QStringLiteral("email_templates?select=id,email_attachments(id)&category_id=eq.") + category, nullptr, 1},
        {"admin", "DELETE", byId("email_attachments", attached), nullptr, 0},
        {"super-admin", "DELETE", byId("email_attachments", attached), nullptr, 1},
    };
    expectRules(attachments);
}

TEST_F(MessagingRulesTest, TheAttachmentBucketTakesSuperAdminsFilesUpToTenMebibytes) {
    const QString folder = QStringLiteral("rules-") + tag;
    // These callers are BackendClient's accounts, named by role with an underscore, not the
    // fixture's "super-admin".
    const auto upload = [&](const char* role, const QString& name, const QByteArray& bytes) {
        return client.send("POST", QStringLiteral("/storage/v1/object/email-attachments/%1/%2").arg(folder, name), bytes, {},
                           client.token(QString::fromLatin1(role)));
    };
    const auto download = [&](const char* role, const QString& name) {
        return client.send("GET", QStringLiteral("/storage/v1/object/email-attachments/%1/%2").arg(folder, name), {}, {},
                           client.token(QString::fromLatin1(role)));
    };
    // Exactly 10 * 1024 * 1024 = 10485760 bytes must pass, and a single byte more must not.
    const QByteArray limit(10 * 1024 * 1024, 'x');
    EXPECT_EQ(upload("super_admin", QStringLiteral("full.bin"), limit).status, 200);
    // The refusal is read from the JSON body, where the code is a string, and not from the status
    // of the reply.
    EXPECT_EQ(upload("super_admin", QStringLiteral("over.bin"), limit + 'x').json().value("statusCode", std::string()), "413");
    EXPECT_GE(upload("admin", QStringLiteral("admin.bin"), "x").status, 400);
    EXPECT_EQ(download("super_admin", QStringLiteral("full.bin")).body.size(), limit.size());
    for (const char* role : {"admin", "agent", "member"}) {
        EXPECT_GE(download(role, QStringLiteral("full.bin")).status, 400) << role;
    }
    // The inner braces hold one string and so make an array of one, giving {"prefixes":
    // ["rules-<tag>/full.bin"]}.
    const QByteArray prefixes = QByteArray::fromStdString(Json{{"prefixes", {(folder + QStringLiteral("/full.bin")).toStdString()}}}.dump());
    // The reply lists the objects removed, so a delete without the right to it shows as an empty
    // list. The admin has to try first, while the file exists; the super admin's delete then also
    // clears the file away.
    EXPECT_EQ(client.send("DELETE", QStringLiteral("/storage/v1/object/email-attachments"), prefixes, {}, client.token(QStringLiteral("admin")))
                  .json()
                  .size(),
              0u);
    EXPECT_EQ(client.send("DELETE", QStringLiteral("/storage/v1/object/email-attachments"), prefixes, {},
                          client.token(QStringLiteral("super_admin")))
                  .json()
                  .size(),
              1u);
}

TEST_F(MessagingRulesTest, TheMailSettingsAreOneRowSuperAdminsEditThroughTheFormColumns) {
    // This row is not the test's own and is not restored afterwards. Every change in the table
    // below is refused or matches no row, and the one save that goes through sends nothing but
    // updated_by.
    const QString row = value(QStringLiteral("select id from smtp_settings"));
    const QString path = QStringLiteral("smtp_settings?select=updated_by&id=eq.") + row;
    const std::string admin = userId(QStringLiteral("admin")).toStdString();
    // A value that breaks a rule gives 400, such as the ports 0 and 65536 on either side of the
    // range 1 to 65535. A column or an operation closed to the form gives 403. The admin's change
    // names a column that may be sent, so its 0 comes from the role.
    const AccessRule cases[] = {
        {"admin", "GET", path, nullptr, 0},
        {"admin", "PATCH", path, {{"updated_by", admin}}, 0},
        {"super-admin", "PATCH", path, {{"port", 0}}, -400},
        {"super-admin", "PATCH", path, {{"port", 65536}}, -400},
        {"super-admin", "PATCH", path, {{"encryption", "starttls"}}, -400},
        {"super-admin", "PATCH", path, {{"from_email", "Desk <desk@zelmo.local>"}}, -400},
        {"super-admin", "PATCH", path, {{"reply_to", "a@zelmo.local\nBcc: b@zelmo.local"}}, -400},
        {"super-admin", "PATCH", path, {{"password_set", true}}, -403},
        {"super-admin", "PATCH", path, {{"updated_at", "2001-01-01T00:00:00Z"}}, -403},
        {"super-admin", "POST", QStringLiteral("smtp_settings?select=id"), {{"host", "mail.example.com"}}, -403},
        {"super-admin", "DELETE", path, nullptr, -403},
    };
    expectRules(cases);
    // The saver recorded is the caller, not who the request names.
    const Reply saved = rest("PATCH", path, {{"updated_by", admin}}, QStringLiteral("super-admin"));
    EXPECT_EQ(saved.json(), (Json::array({{{"updated_by", userId(QStringLiteral("super-admin")).toStdString()}}}))) << saved.body.constData();
    // Neither the refused insert nor the refused delete changed the number of rows.
    EXPECT_EQ(count(QStringLiteral("select 1 from smtp_settings")), 1);
}

}  // namespace
