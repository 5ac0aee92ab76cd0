// Row rules of bookings, their history, categories, templates and the e-mail log per demo account, and
// the triggers that keep a booking's server columns, against the running backend.
#include "bookings_fixture.h"

#include <QDate>
#include <QRegularExpression>

using zelmo::Json;
using zelmo::backend_tests::BookingsTest;
using zelmo::backend_tests::Reply;

namespace {

// The booking screens' select list.
const QString kSelect = QStringLiteral(
    "id,reference,category_id,agent_id,contact_id,lead_id,name,age,lt_type,country,civil_status,number,number_e164,number_note,"
    "email,schedule_date,schedule_time,timezone,leads_source,dialer,remarks,booking_status,email_status,sms_status,submitted_at,"
    "confirmed_at,rejection_reason,return_note,edit_requested,booking_categories(name,color),"
    "agent:profiles!bookings_agent_id_fkey(full_name),confirmed_by:profiles!bookings_confirmed_by_fkey(full_name)");

// Two routes reach the tables in these tests. Calls through rest() run as a demo role and meet the
// row rules and triggers, while booking() and row() work as the database owner, so a test can
// start from any stage and then see what was really stored.
class BookingsRulesTest : public BookingsTest {
protected:
    // Leaves out every column the server fills. The agent is a parameter of its own, apart from
    // the role that sends the request, so a case can try to book in another agent's name. The
    // number is in national form on purpose, because its E.164 form must then come from the
    // server.
    Json newBooking(const QString& categoryId, const std::string& agentId) const {
        return Json{{"category_id", categoryId.toStdString()}, {"agent_id", agentId}, {"name", "Rules " + tag.toStdString()},
                    {"number", "(415) 555-2671"}};
    }
};

// The cases share their rows and lean on their order: a later case may need what an earlier one
// wrote. The second SMS template, for instance, conflicts because the first was stored just before
// it.
TEST_F(BookingsRulesTest, EachRoleReachesOnlyWhatItMay) {
    // This has to be the first category made, since booking() files its rows in the test's first
    // one. That is what makes it "in use" when the delete is tried below.
    const QString categoryId = category();
    // Holds no booking, so the same delete that is refused for the first category succeeds here.
    const QString unused = category(QStringLiteral("Unused"));
    const QString mine = booking(QStringLiteral("agent"));
    const QString locked = booking(QStringLiteral("agent"), QStringLiteral("confirmed"));
    const std::string agentId = userId(QStringLiteral("agent")).toStdString();
    const std::string agent2Id = userId(QStringLiteral("agent2")).toStdString();
    // booking() leaves no history entry, so one is written directly; the history cases need
    // exactly one row to find.
    client.sql(QStringLiteral("insert into booking_status_history (booking_id, to_status) values ('%1', 'pending')").arg(mine));
    const QString templateCategory = category(QStringLiteral("Templates"));

    // Each path names a single row, so a GET or PATCH counts 1 when the role reaches it. A row
    // hidden by the rules is simply not found, which gives 0 and no error.
    const QString b = QStringLiteral("bookings?select=id&id=eq.") + mine;
    const QString h = QStringLiteral("booking_status_history?select=id&booking_id=eq.") + mine;
    const QString k = QStringLiteral("booking_categories?select=id&id=eq.") + categoryId;
    const Json emailTemplate{{"category_id", templateCategory.toStdString()}, {"subject", "Hi"}, {"body_html", "<p>Hi</p>"}};
    const Json smsTemplate{{"name", "Rules " + tag.toStdString()}, {"body", "Hi"}, {"booking_category_id", templateCategory.toStdString()}};
    // The last value is the number of rows returned or, when negative, the HTTP status of a
    // refusal. So agent2's PATCH gives 0, as the row is out of its sight, while an agent's DELETE
    // gives -403, as nobody in the table may delete bookings. An agent may insert only in their
    // own name (agent2's id gives -403), whereas an admin may insert for an agent.
    const AccessRule cases[] = {
        {"agent", "GET", b, nullptr, 1},
        {"agent2", "GET", b, nullptr, 0},
        {"admin", "GET", b, nullptr, 1},
        {"super-admin", "GET", b, nullptr, 1},
        {"member", "GET", b, nullptr, 0},
        {"agent", "POST", QStringLiteral("bookings?select=id"), newBooking(categoryId, agentId), 1},
        {"agent", "POST", QStringLiteral("bookings?select=id"), newBooking(categoryId, agent2Id), -403},
        {"member", "POST", QStringLiteral("bookings?select=id"), newBooking(categoryId, userId(QStringLiteral("member")).toStdString()), -403},
        {"admin", "POST", QStringLiteral("bookings?select=id"), newBooking(categoryId, agentId), 1},
        {"agent", "PATCH", b, {{"remarks", "Called twice"}}, 1},
        {"agent2", "PATCH", b, {{"remarks", "Not mine"}}, 0},
        {"admin", "PATCH", QStringLiteral("bookings?select=id&id=eq.") + locked, {{"remarks", "Supervisors edit any"}}, 1},
        {"agent", "DELETE", b, nullptr, -403},
        {"super-admin", "DELETE", b, nullptr, -403},

        {"agent", "GET", h, nullptr, 1},
        {"agent2", "GET", h, nullptr, 0},
        {"admin", "GET", h, nullptr, 1},
        {"member", "GET", h, nullptr, 0},
        {"admin", "POST", QStringLiteral("booking_status_history?select=id"), {{"booking_id", mine.toStdString()}, {"to_status", "pending"}}, -403},

        {"member", "GET", k, nullptr, 0},
        {"agent", "GET", k, nullptr, 1},
        {"admin", "PATCH", k, {{"name", "Renamed"}}, 0},
        {"super-admin", "PATCH", k, {{"color", "#15803D"}}, 1},
        {"super-admin", "POST", QStringLiteral("booking_categories?select=id"), {{"name", "Made " + tag.toStdString()}}, 1},
        {"super-admin", "DELETE", k, nullptr, -409},  // in use: 23503
        {"super-admin", "DELETE", QStringLiteral("booking_categories?select=id&id=eq.") + unused, nullptr, 1},

        {"admin", "POST", QStringLiteral("email_templates?select=id"), emailTemplate, -403},
        {"super-admin", "POST", QStringLiteral("email_templates?select=id"), emailTemplate, 1},
        {"admin", "GET", QStringLiteral("email_templates?select=id&category_id=eq.") + templateCategory, nullptr, 0},
        {"agent", "POST", QStringLiteral("sms_templates?select=id"), smsTemplate, -403},
        {"super-admin", "POST", QStringLiteral("sms_templates?select=id"), smsTemplate, 1},
        {"super-admin", "POST", QStringLiteral("sms_templates?select=id"), smsTemplate, -409},  // one active per category
        {"member", "GET", QStringLiteral("sms_templates?select=id&booking_category_id=eq.") + templateCategory, nullptr, 0},
        {"super-admin", "POST", QStringLiteral("email_logs?select=id"), {{"recipient", "x@example.com"}}, -403},
        {"admin", "GET", QStringLiteral("email_logs?select=id,bookings(reference)&limit=1"), nullptr, 0},
    };
    expectRules(cases);
    // Sent again to read the error code, because status 409 alone doesn't tell a foreign key
    // violation (23503) from a duplicate key, which the second SMS template runs into.
    const Reply inUse = rest("DELETE", k, nullptr, QStringLiteral("super-admin"));
    EXPECT_EQ(inUse.json().value("code", std::string()), "23503");
    // Shows both that the agent's edit was stored and that agent2's later "Not mine" changed
    // nothing.
    EXPECT_EQ(row(mine)["remarks"], "Called twice");
    // These rows were made over REST, not by category(), so they are removed here, by names that
    // carry this test's tag.
    client.sql(QStringLiteral("delete from booking_categories where name = 'Made %1'; delete from sms_templates where name = 'Rules %1'")
                   .arg(tag));
}

// On insert, server columns sent by a client are replaced without an error; on update, most of
// them are refused, as the next test shows.
TEST_F(BookingsRulesTest, AClientsInsertGetsTheServersColumnsWhateverItSent) {
    const QString categoryId = category();
    Json body = newBooking(categoryId, userId(QStringLiteral("agent")).toStdString());
    // Each value differs from what the server should store, so a column that kept the client's
    // value fails its check below.
    body.update(Json{{"reference", "BK-1999-99999"}, {"booking_status", "confirmed"}, {"email_status", "sent"}, {"sms_status", "failed"},
                     {"edit_requested", true}, {"submitted_at", "2001-01-01T00:00:00Z"}, {"confirmed_at", "2001-01-01T00:00:00Z"},
                     {"return_note", "x"}, {"rejection_reason", "y"}, {"number_e164", "+19999999999"}});
    // Asking for the screens' full list also proves that an agent can read each of its columns and
    // joined names.
    const Reply first = rest("POST", QStringLiteral("bookings?select=") + kSelect, body, QStringLiteral("agent"));
    // Stops here on a refusal, whose body has no first row to read.
    ASSERT_EQ(first.status, 201) << first.body.constData();
    const Json stored = first.json()[0];
    // The reference sent has the right shape but the wrong year, so it can't match. Five digits
    // are the least, which leaves room for serials above 99999.
    const QRegularExpression reference(QStringLiteral("^BK-%1-\\d{5,}$").arg(QDate::currentDate().year()));
    EXPECT_TRUE(reference.match(QString::fromStdString(stored["reference"].get<std::string>())).hasMatch()) << stored.dump();
    EXPECT_EQ(stored["booking_status"], "pending");
    EXPECT_EQ(stored["email_status"], "not_sent");
    EXPECT_EQ(stored["sms_status"], "not_sent");
    EXPECT_EQ(stored["edit_requested"], false);
    EXPECT_TRUE(stored["confirmed_at"].is_null());
    EXPECT_TRUE(stored["return_note"].is_null());
    EXPECT_TRUE(stored["rejection_reason"].is_null());
    // "(415) 555-2671" has no country code and becomes +14155552671; the +19999999999 that was
    // sent is gone.
    EXPECT_EQ(stored["number_e164"], "+14155552671");
    EXPECT_EQ(stored["booking_categories"]["color"], "#0F6CBD");
    EXPECT_TRUE(stored["agent"]["full_name"].is_string()) << stored.dump();  // other tests rename the agent meanwhile
    EXPECT_TRUE(stored["confirmed_by"].is_null());
    const QString id = QString::fromStdString(stored["id"].get<std::string>());
    // Compared inside the database, so the clock of the machine running the test plays no part.
    EXPECT_EQ(count(QStringLiteral("select 1 from bookings where id = '%1' and submitted_at > now() - interval '1 minute'").arg(id)), 1);
    // The insert itself opens the history: there is no earlier stage, hence the null.
    const Json change = lastChange(id);
    EXPECT_TRUE(change["from_status"].is_null());
    EXPECT_EQ(change["to_status"], "pending");
    EXPECT_EQ(change["note"], "Submitted");

    // References follow one another.
    const Reply second = rest("POST", QStringLiteral("bookings?select=reference"), body, QStringLiteral("agent"));
    ASSERT_EQ(second.status, 201) << second.body.constData();
    // Takes all that follows the second dash as a number: "BK-1999-99999" would give 99999.
    const auto serial = [](const Json& reply) { return QString::fromStdString(reply[0]["reference"].get<std::string>()).section('-', 2).toLongLong(); };
    // Greater, not greater by one, because other bookings may take serials between the two
    // inserts.
    EXPECT_GT(serial(second.json()), serial(first.json()));
}

// Uses one booking in an open stage (returned) and one in a locked stage (calling), both owned by
// the agent who edits them.
TEST_F(BookingsRulesTest, AnOwnersEditNeedsAnOpenStageAndLeavesTheServersColumnsAlone) {
    const QString open = booking(QStringLiteral("agent"), QStringLiteral("returned"));
    const QString called = booking(QStringLiteral("agent"), QStringLiteral("calling"));
    const auto patch = [&](const QString& id, const Json& values) {
        return rest("PATCH", QStringLiteral("bookings?select=number_e164&id=eq.") + id, values, QStringLiteral("agent"));
    };

    // number_e164 is the exception among the server's columns: sending it is no error, but the
    // value is worked out again from the number, so "+1" gives way to +639171234567.
    const Reply edited = patch(open, {{"number", "+63 917 123 4567"}, {"number_e164", "+1"}, {"remarks", "New number"}});
    ASSERT_EQ(edited.status, 200) << edited.body.constData();
    EXPECT_EQ(edited.json()[0]["number_e164"], "+639171234567");

    // The agent can see this booking, so the edit ends in an error and not in an empty result.
    const Reply refused = patch(called, {{"remarks", "Too late"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json().value("code", std::string()), "42501");
    EXPECT_EQ(refused.json().value("message", std::string()), "This booking is locked. Request an edit first.");

    // One column per request, so each refusal can be put down to that column. The booking is open,
    // and the message starts with "Only ", which tells this refusal from the one for a locked
    // booking.
    for (const Json& values : {Json{{"booking_status", "confirmed"}}, Json{{"edit_requested", true}}, Json{{"reference", "BK-1-1"}},
                               Json{{"agent_id", userId(QStringLiteral("agent2")).toStdString()}}, Json{{"contact_id", "00000000-0000-4000-8000-000000000001"}},
                               Json{{"email_status", "sent"}}}) {
        SCOPED_TRACE(values.dump());
        const Reply reply = patch(open, values);
        EXPECT_EQ(reply.status, 403) << reply.body.constData();
        EXPECT_TRUE(QString::fromStdString(reply.json().value("message", std::string())).startsWith(QStringLiteral("Only ")));
    }

    // The request alone lifts the lock, with no approval in between; the same agent's next edit
    // goes through although the stage is still calling.
    ASSERT_LT(rpc("request_booking_edit", {{"p_booking_id", called.toStdString()}, {"p_note", "Wrong time"}}, QStringLiteral("agent")).status, 300);
    EXPECT_EQ(patch(called, {{"schedule_time", "10:30:00"}}).status, 200);
    EXPECT_EQ(row(called)["schedule_time"], "10:30:00");
}

}  // namespace
