// Row rules, server-set columns and triggers of contacts, notes, the do-not-call list, categories,
// messages, lead batches and leads, per caller, against the running backend.
#include "contacts_leads_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::ContactsLeadsTest;
using zelmo::backend_tests::Reply;

namespace {

// lead, sms and call insert through the database directly, as the access cases below expect leads
// and messages to be refused over REST. Each returns the new row's id for later queries and
// filters.
class ContactsLeadsRulesTest : public ContactsLeadsTest {
protected:
    // createdAt is put in as an SQL expression without quotes, so that now() - interval '2 days'
    // works. A fixed time has to bring its own quotes.
    QString lead(const QString& batchId, const QString& contactId, const QString& who, const QString& createdAt = QStringLiteral("now()")) {
        return value(QStringLiteral("insert into leads (batch_id, contact_id, assigned_agent_id, created_at) values ('%1', '%2', '%3', %4) "
                                    "returning id")
                         .arg(batchId, contactId, userId(who), createdAt));
    }
    QString sms(const QString& contactId, const QString& who, const QString& createdAt = QStringLiteral("now()")) {
        return value(QStringLiteral("insert into sms_logs (contact_id, user_id, direction, body, created_at) "
                                    "values ('%1', '%2', 'outbound', 'hello', %3) returning id")
                         .arg(contactId, userId(who), createdAt));
    }
    QString call(const QString& contactId, const QString& who, const char* direction, const QString& startedAt) {
        return value(QStringLiteral("insert into call_logs (contact_id, user_id, direction, status, started_at) "
                                    "values ('%1', '%2', '%3', 'completed', %4) returning id")
                         .arg(contactId, userId(who), QLatin1String(direction), startedAt));
    }
    // The contact's numbers that are on the do-not-call list, sorted and joined with commas.
    // Matching goes by the E.164 columns, so a number listed in another spelling would not be
    // found. When none is listed, string_agg gives null.
    QString dncNumbers(const QString& contactId) {
        return value(QStringLiteral("select string_agg(d.phone_number, ',' order by d.phone_number) from dnc_list d, contacts c "
                                    "where c.id = '%1' and d.phone_number in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164)")
                         .arg(contactId));
    }
};

// Sets up the rows, then runs a table of calls against them in order. Two agents each hold a lead
// in the same batch and have a message to the same contact, so a case can ask for a caller's own
// row and for a colleague's.
TEST_F(ContactsLeadsRulesTest, EachRoleReadsAndWritesOnlyWhatItMay) {
    const QString contactId = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Rules %1', '%2'").arg(tag, number(1)));
    const QString doomed = contact(QStringLiteral("full_name"), QStringLiteral("'Doomed %1'").arg(tag));
    const QString other = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Other %1', '%2'").arg(tag, number(2)));
    const QString note = value(QStringLiteral("insert into contact_notes (contact_id, body) values ('%1', 'seen') returning id").arg(contactId));
    client.sql(QStringLiteral("insert into dnc_list (phone_number) values ('%1')").arg(number(3)));
    const QString category = value(QStringLiteral("insert into booking_categories (name) values ('Rules %1') returning id").arg(tag));
    const QString batchId = batch();
    const QString mine = lead(batchId, contactId, QStringLiteral("agent"));
    const QString theirs = lead(batchId, other, QStringLiteral("agent2"));
    const QString agentSms = sms(contactId, QStringLiteral("agent"));
    const QString agent2Sms = sms(contactId, QStringLiteral("agent2"));
    const std::string agentId = userId(QStringLiteral("agent")).toStdString();
    const std::string agent2Id = userId(QStringLiteral("agent2")).toStdString();

    const QString c = QStringLiteral("contacts?select=id&id=eq.") + contactId;
    const QString n = QStringLiteral("contact_notes?select=id&id=eq.") + note;
    // A bare plus in a query string reads as a space, hence %2B. The path is joined with + because
    // arg() would take the %2 for a place marker. The ending 03 makes it number(3).
    const QString d = QStringLiteral("dnc_list?select=id&phone_number=eq.%2B1646") + tag + QStringLiteral("03");
    const QString k = QStringLiteral("booking_categories?select=id&id=eq.") + category;
    const QString b = QStringLiteral("lead_batches?select=id&id=eq.") + batchId;
    const QString l = QStringLiteral("leads?select=id&id=eq.") + mine;
    const QString s = QStringLiteral("sms_logs?select=id&id=eq.") + agentSms;
    // The agent sends its own id in the case below, so the refusal cannot be put down to writing
    // for somebody else.
    const auto smsRow = [&](const std::string& userId) {
        return Json{{"contact_id", contactId.toStdString()}, {"user_id", userId}, {"direction", "outbound"}, {"body", "hi"}};
    };
    // An expected 0 means the call went through but found no row the caller may touch, while -403
    // means it was refused outright. Order matters where cases share a row: the admin's delete has
    // to come before the super-admin's, because once the row is gone a 0 would prove nothing. The
    // reads of the note likewise come before its delete. agent sees the batch through its lead in
    // it.
    const AccessRule cases[] = {
        {"member", "GET", c, nullptr, 0},
        {"agent", "GET", c, nullptr, 1},
        {"admin", "GET", c, nullptr, 1},
        {"member", "POST", QStringLiteral("contacts?select=id"), {{"full_name", "Member " + tag.toStdString()}}, -403},
        {"agent", "POST", QStringLiteral("contacts?select=id"), {{"full_name", "Agent " + tag.toStdString()}}, 1},
        {"member", "PATCH", c, {{"city", "Nowhere"}}, 0},
        {"agent", "PATCH", c, {{"city", "Austin"}}, 1},
        {"admin", "DELETE", QStringLiteral("contacts?select=id&id=eq.") + doomed, nullptr, 0},
        {"super-admin", "DELETE", QStringLiteral("contacts?select=id&id=eq.") + doomed, nullptr, 1},

        {"member", "GET", n, nullptr, 0},
        {"agent", "GET", n, nullptr, 1},
        {"member", "POST", QStringLiteral("contact_notes?select=id"), {{"contact_id", contactId.toStdString()}, {"body", "x"}}, -403},
        {"agent", "POST", QStringLiteral("contact_notes?select=id"), {{"contact_id", contactId.toStdString()}, {"body", "x"}}, 1},
        {"agent", "DELETE", n, nullptr, 0},
        {"super-admin", "DELETE", n, nullptr, 1},

        {"member", "GET", d, nullptr, 0},
        {"agent", "GET", d, nullptr, 1},
        {"member", "POST", QStringLiteral("dnc_list?select=id"), {{"phone_number", number(4).toStdString()}}, -403},
        {"agent", "POST", QStringLiteral("dnc_list?select=id"), {{"phone_number", number(4).toStdString()}}, 1},
        {"agent", "DELETE", d, nullptr, -403},  // numbers leave the list through clear_contact_dnc only
        {"super-admin", "DELETE", d, nullptr, -403},

        {"member", "GET", k, nullptr, 0},
        {"agent", "GET", k, nullptr, 1},
        {"admin", "POST", QStringLiteral("booking_categories?select=id"), {{"name", "Admin " + tag.toStdString()}}, -403},
        {"super-admin", "PATCH", k, {{"sort_order", 5}}, 1},

        {"member", "GET", b, nullptr, 0},
        {"agent", "GET", b, nullptr, 1},
        {"agent3", "GET", b, nullptr, 0},  // holds no lead of it
        {"admin", "GET", b, nullptr, 1},
        {"agent", "POST", QStringLiteral("lead_batches?select=id"), {{"name", "Agent " + tag.toStdString()}}, -403},
        {"admin", "POST", QStringLiteral("lead_batches?select=id"), {{"name", "Admin " + tag.toStdString()}}, 1},
        {"agent", "PATCH", b, {{"imported_rows", 1}}, 0},
        {"admin", "PATCH", b, {{"imported_rows", 1}, {"errors", Json::array()}}, 1},
        {"admin", "PATCH", b, {{"name", "Renamed"}}, -403},

        {"member", "GET", l, nullptr, 0},
        {"agent", "GET", l, nullptr, 1},
        {"agent2", "GET", l, nullptr, 0},
        {"admin", "GET", l, nullptr, 1},
        {"agent2", "PATCH", l, {{"call_status", "called"}}, 0},
        {"agent", "PATCH", l, {{"call_status", "callback"}, {"callback_at", "2030-01-01T10:00:00Z"}, {"notes", ""}}, 1},
        {"agent", "PATCH", l, {{"attempt_count", 9}}, -403},
        {"admin", "PATCH", l, {{"assigned_agent_id", agent2Id}}, -403},
        {"admin", "POST", QStringLiteral("leads?select=id"), {{"contact_id", contactId.toStdString()}, {"batch_id", batchId.toStdString()}}, -403},
        {"admin", "DELETE", QStringLiteral("leads?select=id&id=eq.") + theirs, nullptr, 0},
        {"super-admin", "DELETE", QStringLiteral("leads?select=id&id=eq.") + theirs, nullptr, 1},

        {"member", "GET", s, nullptr, 0},
        {"agent", "GET", s, nullptr, 1},
        {"agent2", "GET", s, nullptr, 0},
        {"admin", "GET", s, nullptr, 1},
        {"agent", "POST", QStringLiteral("sms_logs?select=id"), smsRow(agentId), -403},  // the server writes messages
        {"agent", "DELETE", QStringLiteral("sms_logs?select=id&id=eq.") + agent2Sms, nullptr, 0},
        {"admin", "DELETE", QStringLiteral("sms_logs?select=id&id=eq.") + agent2Sms, nullptr, 1},
    };
    expectRules(cases);
    // The batch made over REST is not in the list TearDown works from, and TearDown does not touch
    // categories or messages, so they go here. '%%1' becomes a pattern for names that end in the
    // tag.
    client.sql(QStringLiteral("delete from booking_categories where name like '%%1'; delete from lead_batches where name like '%%1'; "
                              "delete from sms_logs where contact_id = '%2'")
                   .arg(tag, contactId));
}

// Clients may send these columns, but the server's values should win without an error. Each
// protected value sent differs from the one expected back, so a column taken over from the client
// would show up.
TEST_F(ContactsLeadsRulesTest, TheServerSetsWhoAndTheColumnsClientsMayNotWrite) {
    const std::string someoneElse = userId(QStringLiteral("super-admin")).toStdString();
    // Starts opted out, so that the edit below has a true to try to clear; the contact created
    // over REST tries the opposite.
    const QString contactId = contact(QStringLiteral("full_name, phone_primary, sms_opted_out"), QStringLiteral("'Stamp %1', '%2', true").arg(tag, number(1)));

    const Reply note = rest("POST", QStringLiteral("contact_notes?select=user_id,created_at"),
                            {{"contact_id", contactId.toStdString()}, {"body", "mine"}, {"user_id", someoneElse}, {"created_at", "2001-01-01T00:00:00Z"}},
                            QStringLiteral("agent"));
    // The number goes in as typed and is expected back in E.164 form.
    const Reply listed = rest("POST", QStringLiteral("dnc_list?select=added_by,phone_number"),
                              {{"phone_number", typed(5).toStdString()}, {"added_by", someoneElse}}, QStringLiteral("agent"));
    const Reply uploaded = rest("POST", QStringLiteral("lead_batches?select=uploaded_by"),
                                {{"name", "Stamp " + tag.toStdString()}, {"uploaded_by", someoneElse}}, QStringLiteral("admin"));
    const Reply created = rest("POST", QStringLiteral("contacts?select=sms_opted_out,last_contacted_at,phone_primary_e164,country"),
                               {{"full_name", "Form " + tag.toStdString()},
                                {"phone_primary", typed(6).toStdString()},
                                {"phone_primary_e164", "+19999999999"},
                                {"sms_opted_out", true},
                                {"last_contacted_at", "2020-01-01T00:00:00Z"}},
                               QStringLiteral("agent"));
    const Reply edited = rest("PATCH", QStringLiteral("contacts?select=sms_opted_out,last_contacted_at&id=eq.") + contactId,
                              {{"sms_opted_out", false}, {"last_contacted_at", "2020-01-01T00:00:00Z"}}, QStringLiteral("agent"));

    const std::string agent = userId(QStringLiteral("agent")).toStdString();
    EXPECT_EQ(note.json()[0]["user_id"], agent) << note.body.constData();
    // Only the year is compared, as the exact time the server sets cannot be known beforehand.
    EXPECT_NE(note.json()[0]["created_at"].get<std::string>().substr(0, 4), "2001");
    // The extra parentheses keep the commas between the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(listed.json(), (Json::array({{{"added_by", agent}, {"phone_number", number(5).toStdString()}}}))) << listed.body.constData();
    EXPECT_EQ(uploaded.json(), (Json::array({{{"uploaded_by", userId(QStringLiteral("admin")).toStdString()}}}))) << uploaded.body.constData();
    EXPECT_EQ(created.json(), (Json::array({{{"sms_opted_out", false}, {"last_contacted_at", nullptr},
                                             {"phone_primary_e164", number(6).toStdString()}, {"country", "US"}}})))
        << created.body.constData();
    EXPECT_EQ(edited.json(), (Json::array({{{"sms_opted_out", true}, {"last_contacted_at", nullptr}}}))) << edited.body.constData();
    client.sql(QStringLiteral("delete from lead_batches where name = 'Stamp %1'").arg(tag));
}

TEST_F(ContactsLeadsRulesTest, DoNotCallFromTheContactStatusAndFromALead) {
    // A contact saved as "dnc" lists its numbers; its is_dnc stays the client's.
    const Reply saved = rest("POST", QStringLiteral("contacts?select=id,is_dnc"),
                             {{"full_name", "Saved " + tag.toStdString()}, {"status", "dnc"},
                              {"phone_primary", typed(10).toStdString()}, {"phone_mobile", typed(11).toStdString()}},
                             QStringLiteral("agent"));
    ASSERT_EQ(saved.status, 201) << saved.body.constData();
    // The status lists the numbers without touching the switch. A lead works differently: further
    // down it sets both the contact's status and its is_dnc.
    EXPECT_EQ(saved.json()[0]["is_dnc"], false);
    EXPECT_EQ(dncNumbers(QString::fromStdString(saved.json()[0]["id"].get<std::string>())), number(10) + QLatin1Char(',') + number(11));
    // The same through an update: the contact exists first and only then gets the status.
    const QString edited = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Edited %1', '%2'").arg(tag, number(12)));
    EXPECT_EQ(rest("PATCH", QStringLiteral("contacts?select=id&id=eq.") + edited, {{"status", "dnc"}}, QStringLiteral("agent")).status, 200);
    EXPECT_EQ(dncNumbers(edited), number(12));

    // A lead set to "dnc" marks its contact as the contact's switch does; setting it again after a
    // half-done attempt completes it.
    const QString person = contact(QStringLiteral("full_name, phone_primary, phone_alt"), QStringLiteral("'Lead %1', '%2', '%3'").arg(tag, number(13), number(14)));
    const QString leadId = lead(batch(), person, QStringLiteral("agent"));
    const QString path = QStringLiteral("leads?select=call_status&id=eq.") + leadId;
    ASSERT_EQ(rest("PATCH", path, {{"call_status", "dnc"}}, QStringLiteral("agent")).status, 200);
    EXPECT_EQ(value(QStringLiteral("select status || '/' || is_dnc from contacts where id = '%1'").arg(person)), QStringLiteral("dnc/true"));
    EXPECT_EQ(dncNumbers(person), number(13) + QLatin1Char(',') + number(14));
    // Taking one number off the list recreates a half-done attempt: the lead and the contact say
    // dnc, but only one of the two numbers is listed. The second patch writes the value the lead
    // already has, so the server has to act on it even though the status does not change.
    client.sql(QStringLiteral("delete from dnc_list where phone_number = '%1'").arg(number(14)));
    ASSERT_EQ(rest("PATCH", path, {{"call_status", "dnc"}}, QStringLiteral("agent")).status, 200);
    EXPECT_EQ(dncNumbers(person), number(13) + QLatin1Char(',') + number(14));
}

// One contact with a lead for each of two agents. An outbound call should count as an attempt only
// on the lead of the agent who placed it, while the contact's time follows the calls and messages
// of both.
TEST_F(ContactsLeadsRulesTest, CallsAndMessagesMoveContactTimesAndLeadAttempts) {
    const QString person = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Busy %1', '%2'").arg(tag, number(20)));
    const QString mine = lead(batch(), person, QStringLiteral("agent"));
    const QString theirs = lead(batch(), person, QStringLiteral("agent2"));
    // Gives the attempts and the last attempt as one text, such as 1 2030-03-01 10:00. The time is
    // put into UTC so the result does not depend on the session's time zone, and the dash stands
    // in for a null, which would blank the whole text.
    const auto state = [&](const QString& leadId) {
        return value(QStringLiteral("select attempt_count || ' ' || coalesce(to_char(last_attempt_at at time zone 'UTC', 'YYYY-MM-DD HH24:MI'), '-') "
                                    "from leads where id = '%1'")
                         .arg(leadId));
    };
    const auto lastContacted = [&] {
        return value(QStringLiteral("select to_char(last_contacted_at at time zone 'UTC', 'YYYY-MM-DD HH24:MI') from contacts where id = '%1'").arg(person));
    };

    call(person, QStringLiteral("agent"), "outbound", QStringLiteral("'2030-03-01T10:00:00Z'"));
    // The inbound call on 2 March moves the contact's time but is no attempt, so the lead stays at
    // one attempt, dated 1 March.
    call(person, QStringLiteral("agent"), "inbound", QStringLiteral("'2030-03-02T10:00:00Z'"));
    EXPECT_EQ(state(mine), QStringLiteral("1 2030-03-01 10:00"));
    EXPECT_EQ(state(theirs), QStringLiteral("0 -"));
    EXPECT_EQ(lastContacted(), QStringLiteral("2030-03-02 10:00"));

    sms(person, QStringLiteral("agent2"), QStringLiteral("'2030-03-05T09:30:00Z'"));
    call(person, QStringLiteral("agent2"), "outbound", QStringLiteral("'2030-02-01T10:00:00Z'"));  // older: no step back
    // The message of 5 March stays the latest contact, as the call added after it is dated 1
    // February. That call still counts for agent2's lead, which had no attempt yet, and the count
    // of 1 shows that the message was not one.
    EXPECT_EQ(lastContacted(), QStringLiteral("2030-03-05 09:30"));
    EXPECT_EQ(state(theirs), QStringLiteral("1 2030-02-01 10:00"));
    client.sql(QStringLiteral("delete from call_logs where contact_id = '%1'; delete from sms_logs where contact_id = '%1'").arg(person));
}

TEST_F(ContactsLeadsRulesTest, TagsReachPastTheRowCapInCharacterOrder) {
    // The first 1,000 contacts share one tag and the last 100 have one each, so reading only the
    // first 1,000 would yield the common tag and miss the rest. With the three tags of the final
    // contact that makes 1 + 100 + 3 = 104.
    client.sql(QStringLiteral("insert into contacts (full_name, tags) select 'Tagged %1 ' || i, "
                              "case when i <= 1000 then array['common-%1'] else array['late-%1-' || i] end "
                              "from generate_series(1, 1100) i;"
                              "insert into contacts (full_name, tags) values ('Cased %1', array['vip-%1', 'VIP-%1', 'lead-%1'])")
                   .arg(tag));
    const Reply reply = rpc("contact_tags", Json::object(), QStringLiteral("agent"));
    ASSERT_EQ(reply.status, 200) << reply.body.left(300).constData();
    std::vector<std::string> mine;
    for (const Json& t : reply.json()) {
        // Tags of other contacts may be in the answer too, so only those holding this test's tag
        // are kept.
        if (t.get<std::string>().find(tag.toStdString()) != std::string::npos) {
            mine.push_back(t.get<std::string>());
        }
    }
    // Stops here on a wrong count, since the checks below reach into the list by position.
    ASSERT_EQ(mine.size(), 104u);
    const std::string t = tag.toStdString();
    // Character order puts capitals before small letters, so VIP comes first and vip last, and
    // late comes before lead because a sorts before e. The numbers 1001 to 1100 all have four
    // digits, so their text order is their numeric order, at positions 2 to 101.
    EXPECT_EQ(mine.front(), "VIP-" + t);
    EXPECT_EQ(mine[1], "common-" + t);
    EXPECT_EQ(mine[2], "late-" + t + "-1001");
    EXPECT_EQ(mine[101], "late-" + t + "-1100");
    EXPECT_EQ(mine[102], "lead-" + t);
    EXPECT_EQ(mine.back(), "vip-" + t);
    // A member reads no contacts, and should get an empty list here and not an error.
    EXPECT_EQ(rpc("contact_tags", Json::object(), QStringLiteral("member")).json(), Json::array());

    // Tags go when their last contact goes, or drops them.
    client.sql(QStringLiteral("delete from contacts where full_name like 'Tagged %1 %'; "
                              "update contacts set tags = array['VIP-%1'] where full_name = 'Cased %1'")
                   .arg(tag));
    std::vector<std::string> left;
    for (const Json& remaining : rpc("contact_tags", Json::object(), QStringLiteral("agent")).json()) {
        if (remaining.get<std::string>().find(t) != std::string::npos) {
            left.push_back(remaining.get<std::string>());
        }
    }
    // The common and late tags went with their contacts, while lead and vip were dropped by the
    // update.
    EXPECT_EQ(left, std::vector<std::string>{"VIP-" + t});
}

// Every form of a number a contact is saved with comes out as to_e164 reads it, on insert and on
// update, whether or not it is already in E.164 form.
TEST_F(ContactsLeadsRulesTest, EveryTypedFormOfANumberGetsTheE164ThatToE164Gives) {
    // US numbers in several spellings, a UK number with the 00 prefix, and texts that are hardly
    // numbers, down to an empty one. number(42).mid(5) drops +1646, which the literal before it
    // writes with spaces.
    const QStringList forms{number(40),
                            QStringLiteral(" ") + number(41),
                            QStringLiteral("+1 646 ") + number(42).mid(5),
                            typed(43),
                            number(44).mid(1),
                            QStringLiteral("0044 7700 9%1").arg(tag),
                            QStringLiteral("+0%1").arg(tag),
                            QStringLiteral("+%1").arg(tag),
                            QStringLiteral("12"),
                            QStringLiteral("abc"),
                            QString()};
    for (const QString& form : forms) {
        SCOPED_TRACE(form.toStdString());
        // The mobile is set by the insert and the alternate by the update, so one contact tries
        // both paths with the same text.
        const QString id = contact(QStringLiteral("full_name, phone_mobile, phone_alt"),
                                   QStringLiteral("'E164 %1', '%2', null").arg(tag, form));
        client.sql(QStringLiteral("update contacts set phone_alt = phone_mobile where id = '%1'").arg(id));
        // concat_ws leaves out nulls: a form that gives null yields an empty text on both sides,
        // and a primary number appearing from nowhere would add a part too many.
        EXPECT_EQ(value(QStringLiteral("select concat_ws('/', phone_mobile_e164, phone_alt_e164, phone_primary_e164) from contacts "
                                       "where id = '%1'").arg(id)),
                  value(QStringLiteral("select concat_ws('/', internal.to_e164('%1'), internal.to_e164('%1'))").arg(form)));
    }
    // The loop would also pass if to_e164 gave null for everything, so one number is checked
    // against a known value.
    EXPECT_EQ(value(QStringLiteral("select phone_mobile_e164 from contacts where phone_mobile = '%1'").arg(number(40))), number(40));
}

// Numbers clash by their E.164 form, whatever the spelling. With tag 54321 the first contact has
// (646) 543-2130, the insert tries 16465432130, and the update moves a contact with another number
// onto the typed form.
TEST_F(ContactsLeadsRulesTest, ASecondContactOnAPrimaryNumberIsRefusedByName) {
    contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'First %1', '%2'").arg(tag, typed(30)));
    const QString second = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Second %1', '%2'").arg(tag, number(31)));
    const Reply inserted = rest("POST", QStringLiteral("contacts?select=id"),
                                {{"full_name", "Again " + tag.toStdString()}, {"phone_primary", number(30).mid(1).toStdString()}},
                                QStringLiteral("agent"));
    const Reply moved = rest("PATCH", QStringLiteral("contacts?select=id&id=eq.") + second, {{"phone_primary", typed(30).toStdString()}},
                             QStringLiteral("agent"));
    for (const Reply& reply : {inserted, moved}) {
        EXPECT_EQ(reply.status, 409) << reply.body.constData();
        // 23505 is PostgreSQL's code for a broken unique constraint, and the name in the message
        // says which one it was.
        EXPECT_EQ(reply.json().value("code", std::string()), "23505");
        EXPECT_NE(reply.json().value("message", std::string()).find("contacts_primary_e164_key"), std::string::npos) << reply.body.constData();
    }
    // Without a primary number nothing clashes.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rest("POST", QStringLiteral("contacts?select=id"), {{"full_name", "No number " + tag.toStdString()}}, QStringLiteral("agent")).status, 201);
    }
}

// Searches are matched before the read rules are applied (so that they can use the search indexes):
// what each caller finds must still be only what they may read.
TEST_F(ContactsLeadsRulesTest, SearchesFindOnlyTheCallersRows) {
    // Both leads sit in one batch and both contact names match the search, so only the caller's
    // rights tell the results apart. mine is inserted first, which puts theirs on top in the
    // newest-first list the admin gets.
    const QString batchId = batch();
    const QString mine = lead(batchId, contact(QStringLiteral("full_name, phone_primary"),
                                               QStringLiteral("'Found %1 one', '%2'").arg(tag, number(50))),
                              QStringLiteral("agent"));
    const QString theirs = lead(batchId, contact(QStringLiteral("full_name, phone_primary"),
                                                 QStringLiteral("'Found %1 two', '%2'").arg(tag, number(51))),
                                QStringLiteral("agent2"));
    // These calls are given no contact and are found by number. The calling number is the same in
    // both and does not match the search, so the match comes from the number called.
    const auto numberCall = [&](const QString& who, int n) {
        return value(QStringLiteral("insert into call_logs (user_id, direction, status, from_number, to_number, started_at) "
                                    "values ('%1', 'outbound', 'completed', '+12125550111', '%2', now()) returning id")
                         .arg(userId(who), number(n)));
    };
    const QString myCall = numberCall(QStringLiteral("agent"), 52);
    const QString theirCall = numberCall(QStringLiteral("agent2"), 53);

    // !inner drops leads whose contact does not match; without it they would come back with an
    // empty contact. The stars are PostgREST's wildcards. The text is joined with + because arg()
    // would take %20 for a place marker.
    const QString leadSearch = QStringLiteral("leads?select=id,contact:contacts!inner(full_name)&order=created_at.desc.nullslast"
                                              "&contact.full_name=ilike.*Found%20") + tag + QStringLiteral("*");
    // Either number may match. imatch is a regular expression match, so the digits are found
    // anywhere in the number and the pattern can leave out the plus.
    const QString callSearch = QStringLiteral("call_logs?select=id&order=started_at.desc&or=(from_number.imatch.1646") + tag +
                               QStringLiteral(",to_number.imatch.1646") + tag + QStringLiteral(")");
    const struct {
        const char* who;
        QString path;
        QStringList found;
    } cases[] = {
        {"agent", leadSearch, {mine}},
        {"agent2", leadSearch, {theirs}},
        {"admin", leadSearch, {theirs, mine}},
        {"member", leadSearch, {}},
        {"agent", callSearch, {myCall}},
        {"agent2", callSearch, {theirCall}},
        {"member", callSearch, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.path.toStdString());
        const Reply reply = rest("GET", c.path, nullptr, QString::fromLatin1(c.who));
        // A refusal is not a list of rows, so the loop below must not run on it.
        ASSERT_LT(reply.status, 300) << reply.body.constData();
        QStringList found;
        for (const Json& row : reply.json()) {
            found << QString::fromStdString(row["id"].get<std::string>());
        }
        EXPECT_EQ(found, c.found) << reply.body.constData();
    }
    // TearDown does not clear call_logs, so the test removes its two calls itself.
    client.sql(QStringLiteral("delete from call_logs where id in ('%1', '%2')").arg(myCall, theirCall));
}

// One contact is in two batches, held by different agents, and the answer depends on which leads
// the caller may read. agent has only the lead dated two days ago, the admin reads both and gets
// the newer, and a member reads none and gets null.
TEST_F(ContactsLeadsRulesTest, TheLeadSourceIsTheNewestBatchTheCallerSees) {
    const QString person = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Source %1', '%2'").arg(tag, number(40)));
    lead(batch(QStringLiteral("Older list")), person, QStringLiteral("agent"), QStringLiteral("now() - interval '2 days'"));
    lead(batch(QStringLiteral("Newer list")), person, QStringLiteral("agent2"));
    const Json argument{{"p_contact_id", person.toStdString()}};
    EXPECT_EQ(rpc("lead_source_for_contact", argument, QStringLiteral("agent")).json(), "Older list");
    EXPECT_EQ(rpc("lead_source_for_contact", argument, QStringLiteral("agent2")).json(), "Newer list");
    EXPECT_EQ(rpc("lead_source_for_contact", argument, QStringLiteral("admin")).json(), "Newer list");
    EXPECT_EQ(rpc("lead_source_for_contact", argument, QStringLiteral("member")).json(), nullptr);
}

}  // namespace
