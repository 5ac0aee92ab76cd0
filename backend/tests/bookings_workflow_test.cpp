// The booking stage procedures, per caller, move and starting stage, against the running backend: what
// each move stores, what it clears, the history row it leaves, and who is refused.
#include "bookings_fixture.h"

using zelmo::Json;
using zelmo::backend_tests::BookingsTest;
using zelmo::backend_tests::Reply;

namespace {

class BookingsWorkflowTest : public BookingsTest {};

// A move is either refused or carried out: with `error` set, `after` is nullptr and `holds` is
// empty; without it, `after` names the stage to expect.
struct Move {
    const char* who;
    const char* from;       // the booking's stage before the call (the booking is agent@'s)
    const char* setup;      // more columns of the booking before the call, as "col = value" SQL, or ""
    const char* procedure;  // set_booking_status, request_booking_edit or resubmit_booking
    Json arguments;         // besides p_booking_id
    const char* error;      // the SQLSTATE of a refusal, or nullptr
    const char* after;      // the stage after a successful call
    const char* holds;      // what else must hold of the stored row "b" afterwards (SQL), or ""
};

// Each move gets a new booking, so no case depends on another and cases can be added in any place.
TEST_F(BookingsWorkflowTest, EachMoveStoresClearsAndLogsWhatItShould) {
    // Confirming records who and when and resets both message statuses; leaving "confirmed" clears
    // who and when but keeps the e-mail status. A note goes to return_note or rejection_reason
    // according to the new stage, and the other one is emptied. Code 22023 stands for bad
    // arguments (a missing or blank note where one is required, an unknown stage), 42501 for a
    // caller or a starting stage that isn't allowed.
    const Move moves[] = {
        // Supervisors move between any two stages.
        {"admin", "pending", "", "set_booking_status", {{"p_status", "calling"}}, nullptr, "calling", "return_note is null"},
        {"super-admin", "calling", "", "set_booking_status", {{"p_status", "voice_mail"}, {"p_note", nullptr}}, nullptr,
         "voice_mail", ""},
        {"admin", "hangup", "email_status = 'sent', sms_status = 'failed'", "set_booking_status", {{"p_status", "confirmed"}},
         nullptr, "confirmed",
         "confirmed_by = (select id from profiles where email = 'admin@zelmo.local') and confirmed_at > now() - interval '1 minute' "
         "and email_status = 'not_sent' and sms_status = 'not_sent'"},
        {"admin", "confirmed", "confirmed_by = agent_id, confirmed_at = now(), email_status = 'sent'", "set_booking_status",
         {{"p_status", "pending"}}, nullptr, "pending", "confirmed_by is null and confirmed_at is null and email_status = 'sent'"},
        {"admin", "pending", "", "set_booking_status", {{"p_status", "returned"}, {"p_note", "  Fix the number  "}}, nullptr,
         "returned", "return_note = 'Fix the number' and rejection_reason is null"},
        {"admin", "returned", "return_note = 'old'", "set_booking_status", {{"p_status", "rejected"}, {"p_note", "Duplicate"}},
         nullptr, "rejected", "rejection_reason = 'Duplicate' and return_note is null"},
        {"admin", "rejected", "rejection_reason = 'old'", "set_booking_status", {{"p_status", "confirmed"}}, nullptr, "confirmed",
         "rejection_reason is null"},
        {"admin", "pending", "", "set_booking_status", {{"p_status", "returned"}, {"p_note", "   "}}, "22023", nullptr, ""},
        {"admin", "pending", "", "set_booking_status", {{"p_status", "rejected"}}, "22023", nullptr, ""},
        {"admin", "pending", "", "set_booking_status", {{"p_status", "archived"}}, "22023", nullptr, ""},
        {"agent", "pending", "", "set_booking_status", {{"p_status", "calling"}}, "42501", nullptr, ""},
        {"member", "pending", "", "set_booking_status", {{"p_status", "calling"}}, "42501", nullptr, ""},

        // The owner asks for an edit while the booking is being called; it unlocks at once.
        {"agent", "calling", "", "request_booking_edit", {{"p_note", "Wrong time"}}, nullptr, "calling", "edit_requested"},
        {"agent", "voice_mail", "", "request_booking_edit", {{"p_note", "Wrong time"}}, nullptr, "voice_mail", "edit_requested"},
        {"agent", "hangup", "", "request_booking_edit", {{"p_note", "Wrong time"}}, nullptr, "hangup", "edit_requested"},
        {"agent", "pending", "", "request_booking_edit", {{"p_note", "Wrong time"}}, "42501", nullptr, ""},
        {"agent", "confirmed", "", "request_booking_edit", {{"p_note", "Wrong time"}}, "42501", nullptr, ""},
        {"agent", "calling", "edit_requested = true", "request_booking_edit", {{"p_note", "Again"}}, "42501", nullptr, ""},
        {"agent", "calling", "", "request_booking_edit", {{"p_note", " "}}, "22023", nullptr, ""},
        {"agent2", "calling", "", "request_booking_edit", {{"p_note", "Not mine"}}, "42501", nullptr, ""},
        {"admin", "calling", "", "request_booking_edit", {{"p_note", "Not mine"}}, "42501", nullptr, ""},

        // The owner resubmits a returned or flagged booking: back to pending, flag and note cleared.
        {"agent", "returned", "return_note = 'Fix it', submitted_at = now() - interval '2 days'", "resubmit_booking", Json::object(),
         nullptr, "pending", "return_note is null and not edit_requested and submitted_at > now() - interval '1 minute'"},
        {"agent", "hangup", "edit_requested = true", "resubmit_booking", Json::object(), nullptr, "pending", "not edit_requested"},
        {"agent", "confirmed", "edit_requested = true, confirmed_by = agent_id, confirmed_at = now()", "resubmit_booking",
         Json::object(), nullptr, "pending", "confirmed_by is null and confirmed_at is null"},
        {"agent", "calling", "", "resubmit_booking", Json::object(), "42501", nullptr, ""},
        {"agent2", "returned", "", "resubmit_booking", Json::object(), "42501", nullptr, ""},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(std::string(move.who) + " " + move.procedure + " from " + move.from + " " + move.arguments.dump());
        // The booking is always the agent's, so agent2, member and admin act on a booking they
        // don't own.
        const QString id = booking(QStringLiteral("agent"), QLatin1String(move.from));
        // Done as an update after the insert because some setups refer to the row's own columns,
        // such as "confirmed_by = agent_id", which the values of an insert can't do.
        if (*move.setup) {
            client.sql(QStringLiteral("update bookings set %1 where id = '%2'").arg(QLatin1String(move.setup), id));
        }
        // A copy, as the table is const and the booking's id is known only now.
        Json arguments = move.arguments;
        arguments["p_booking_id"] = id.toStdString();
        const Reply reply = rpc(move.procedure, arguments, QString::fromLatin1(move.who));
        // Read after the call for both outcomes: a refusal has to leave the row as it was, and a
        // success has to change it.
        const Json stored = row(id);
        // A refused move must leave no trace. The count of 0 also relies on booking() and the
        // setup update writing no history of their own.
        if (move.error) {
            EXPECT_GE(reply.status, 400);
            EXPECT_EQ(reply.json().value("code", std::string()), move.error) << reply.body.constData();
            EXPECT_EQ(stored["booking_status"], move.from);
            EXPECT_EQ(count(QStringLiteral("select 1 from booking_status_history where booking_id = '%1'").arg(id)), 0);
            continue;
        }
        // Unlike the checks of a refusal, a failure here ends the whole test, and the moves after
        // it aren't tried.
        ASSERT_LT(reply.status, 300) << reply.body.constData();
        EXPECT_EQ(stored["booking_status"], move.after);
        // The condition becomes part of the query, so the count is 1 if it holds and 0 if it is
        // false or null. Times such as "confirmed_at > now() - interval '1 minute'" are thus
        // measured by the database's clock.
        if (*move.holds) {
            EXPECT_EQ(count(QStringLiteral("select 1 from bookings b where id = '%1' and %2").arg(id, QLatin1String(move.holds))), 1)
                << move.holds << "\n" << stored.dump();
        }
        // Asking for an edit is logged too although the stage stays the same: from "calling" to
        // "calling".
        const Json change = lastChange(id);
        EXPECT_EQ(change["from_status"], move.from);
        EXPECT_EQ(change["to_status"], move.after);
        // The history names whoever made the call, which for a supervisor's move isn't the
        // booking's agent.
        EXPECT_EQ(change["changed_by"], userId(QString::fromLatin1(move.who)).toStdString());
        // As a std::string, so that == below compares the text and not two pointers.
        const std::string procedure = move.procedure;
        // resubmit_booking takes no note from the caller and logs a fixed one.
        if (procedure == "resubmit_booking") {
            EXPECT_EQ(change["note"], "Resubmitted");
        } else if (move.arguments.contains("p_note") && move.arguments["p_note"].is_string()) {
            // Notes are stored trimmed: "  Fix the number  " is logged as "Fix the number". The
            // key is looked up with contains() first, because [] on a const Json must not be used
            // with a missing key.
            EXPECT_EQ(change["note"], QString::fromStdString(move.arguments["p_note"].get<std::string>()).trimmed().toStdString());
        } else {
            // A note left out and a note sent as null both end up as null, as in the moves to
            // calling and to voice_mail.
            EXPECT_TRUE(change["note"].is_null());
        }
    }
}

// The caller is an admin, who passes the role check that stops agents with 42501, so the missing
// booking is the one thing left to report.
TEST_F(BookingsWorkflowTest, UnknownBookingsAreReportedAsGone) {
    const Reply reply = rpc("set_booking_status", {{"p_booking_id", "00000000-0000-4000-8000-000000000000"}, {"p_status", "calling"}},
                            QStringLiteral("admin"));
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.json().value("code", std::string()), "P0002");
    EXPECT_EQ(reply.json().value("message", std::string()), "That record no longer exists.");
}

}  // namespace
