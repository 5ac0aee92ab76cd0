// Who reads and changes recordings, analyses and voicemail, per role, against the running backend.
#include "call_records_fixture.h"
#include "phoenix_socket.h"

#include <testing/event_loop.h>

using zelmo::Json;
using zelmo::backend_tests::CallRecordsTest;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;

namespace {

using CallRecordsAccessTest = CallRecordsTest;

// Each role reads the same rows and must get back exactly its share. The rows belong to an agent,
// an admin or a member, or to nobody, so a rule that leaks or hides one shows up as a wrong id
// list.
TEST_F(CallRecordsAccessTest, ReadRulesPerRole) {
    const QString agentCall = call(QStringLiteral("agent"));
    const QString adminCall = call(QStringLiteral("admin"));
    // An empty role leaves user_id null. In the table below only super_admin gets the recording
    // and analysis of such a call.
    const QString nobodysCall = call(QString());
    // Recordings and analyses are built in the same call order, so one index means the same call
    // in both lists. The mapping in the loop relies on this.
    const QStringList recordings{recording(agentCall), recording(adminCall), recording(nobodysCall)};
    const QStringList analyses{analysis(agentCall), analysis(adminCall), analysis(nobodysCall)};
    const QStringList voicemails{voicemail(QStringLiteral("agent")), voicemail(QStringLiteral("member")), voicemail(QString())};

    struct Case {
        const char* role;
        QStringList media;  // indexes into the recordings and analyses above
        QStringList voicemail;
    };
    // Admin and super_admin differ only in media: an admin gets index 1, its own call, while
    // super_admin also gets the agent's call and the one without an owner. The unassigned
    // voicemail, index 2, is expected for both of them but not for agent or member.
    const Case cases[] = {
        {"agent", {recordings[0]}, {voicemails[0]}},
        {"member", {}, {voicemails[1]}},
        {"admin", {recordings[1]}, voicemails},  // admins hear only their own calls, but work every message
        {"super_admin", recordings, voicemails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        const QString role = QString::fromLatin1(c.role);
        // The in-filter limits the read to rows made here, so other data in the database cannot
        // change the result. Both sides are sorted, which makes this a comparison of sets.
        EXPECT_EQ(seen(role, QStringLiteral("recordings?select=id&id=in.") + inList(recordings)), sorted(c.media));
        QStringList expectedAnalyses;
        for (const QString& id : c.media) {
            // Finds the analysis of the same call by position: for admin, c.media holds
            // recordings[1], indexOf gives 1, and analyses[1] is expected.
            expectedAnalyses << analyses[recordings.indexOf(id)];
        }
        // Sorting has to come after the mapping, because the order of the recording ids says
        // nothing about the order of the analysis ids.
        expectedAnalyses = sorted(expectedAnalyses);
        EXPECT_EQ(seen(role, QStringLiteral("conversation_ai_analysis?select=id&id=in.") + inList(analyses)), expectedAnalyses);
        // The fixture gives an analysis exactly one topic and one action item, so the analysis_id
        // values contain no duplicates and can be compared with the same list. A second topic in
        // the fixture would break this.
        EXPECT_EQ(seen(role, QStringLiteral("conversation_topics?select=analysis_id&analysis_id=in.") + inList(analyses), "analysis_id"),
                  expectedAnalyses);
        EXPECT_EQ(seen(role, QStringLiteral("conversation_action_items?select=analysis_id&analysis_id=in.") + inList(analyses),
                       "analysis_id"),
                  expectedAnalyses);
        EXPECT_EQ(seen(role, QStringLiteral("voicemails?select=id&id=in.") + inList(voicemails)), sorted(c.voicemail));
    }

    // The analysis reads with its children embedded, as the dialog asks for it.
    const Reply own = backend.rest("GET",
                                   QStringLiteral("conversation_ai_analysis?select=id,processing_status,review_status,"
                                                  "conversation_topics(topic,confidence),conversation_action_items(id,description,status,priority,due_at)"
                                                  "&call_id=eq.") + agentCall,
                                   nullptr, QStringLiteral("agent"));
    // Stops the test here if the row is missing, since the checks below index into it.
    ASSERT_EQ(own.json().size(), 1u) << own.body.constData();
    const Json row = own.json()[0];
    EXPECT_EQ(row["review_status"], "pending");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(row["conversation_topics"], (Json::array({{{"topic", "pricing"}, {"confidence", 0.9}}})));
    ASSERT_EQ(row["conversation_action_items"].size(), 1u);
    EXPECT_EQ(row["conversation_action_items"][0]["description"], "Send a quote");
    EXPECT_EQ(row["conversation_action_items"][0]["status"], "open");
    EXPECT_EQ(row["conversation_action_items"][0]["priority"], "normal");
}

// Refused writes come first and permitted ones after, on the same rows. Had a refused write gone
// through, the later steps would start from changed data.
TEST_F(CallRecordsAccessTest, GuardsLetThroughOnlyTheWorkflowAndReviewColumns) {
    const QString agentCall = call(QStringLiteral("agent"));
    const QString rec = recording(agentCall);
    const QString ai = analysis(agentCall);
    const QString message = voicemail(QStringLiteral("agent"));
    const QString membersMessage = voicemail(QStringLiteral("member"));
    const std::string agentId = backend.userId(QStringLiteral("agent")).toStdString();
    const std::string memberId = backend.userId(QStringLiteral("member")).toStdString();

    // One REST write with the role that sends it. The body is null for a DELETE.
    struct Write {
        const char* role;
        QByteArray method;
        QString path;
        Json body;
    };
    // The second entry mixes is_read, which an agent may change, with assigned_to, which it may
    // not: one forbidden column must refuse the whole request. The super_admin entries show that
    // the guards hold for the highest role too.
    const Write refused[] = {
        {"agent", "PATCH", QStringLiteral("voicemails?id=eq.") + message, {{"ai_summary", "rewritten"}}},
        {"agent", "PATCH", QStringLiteral("voicemails?id=eq.") + message, {{"is_read", true}, {"assigned_to", memberId}}},
        {"agent", "PATCH", QStringLiteral("voicemails?id=eq.") + message, {{"contacts", {{"id", agentId}, {"name", "Forged"}}}}},
        {"admin", "PATCH", QStringLiteral("voicemails?id=eq.") + message, {{"processing_status", "completed"}}},
        {"agent", "POST", QStringLiteral("voicemails"), {{"from_number", "+12125550000"}, {"assigned_to", agentId}}},
        {"super_admin", "DELETE", QStringLiteral("voicemails?id=eq.") + message, nullptr},
        {"agent", "PATCH", QStringLiteral("conversation_ai_analysis?id=eq.") + ai, {{"transcript", "rewritten"}}},
        {"agent", "PATCH", QStringLiteral("conversation_ai_analysis?id=eq.") + ai, {{"processing_status", "queued"}}},
        {"super_admin", "PATCH", QStringLiteral("conversation_ai_analysis?id=eq.") + ai, {{"last_error", "x"}}},
        {"agent", "POST", QStringLiteral("conversation_topics"), {{"analysis_id", ai.toStdString()}, {"topic", "forged"}}},
        {"super_admin", "PATCH", QStringLiteral("recordings?id=eq.") + rec, {{"expires_at", "2099-01-01T00:00:00Z"}}},
        {"agent", "POST", QStringLiteral("recordings"), {{"call_log_id", agentCall.toStdString()}}},
        {"agent", "POST", QStringLiteral("voicemail_events"), {{"voicemail_id", membersMessage.toStdString()}, {"event_type", "voicemail_read"}}},
        {"super_admin", "DELETE", QStringLiteral("voicemail_events?voicemail_id=eq.") + message, nullptr},
    };
    for (const Write& w : refused) {
        // The body belongs in the trace because several entries share role, method and path; the
        // first two differ only in their body.
        SCOPED_TRACE(std::string(w.role) + " " + w.method.toStdString() + " " + w.path.toStdString() + " " + w.body.dump());
        EXPECT_EQ(backend.rest(w.method, w.path, w.body, QString::fromLatin1(w.role)).status, 403);
    }
    // Another agent's message is simply not there to change.
    EXPECT_EQ(backend.rest("PATCH", QStringLiteral("voicemails?id=eq.") + membersMessage, {{"is_read", true}}, "agent").json(), Json::array());
    // Reads the row as the database owner, since an empty REST answer alone would not prove that
    // nothing was written. A plain boolean arrives as "f".
    EXPECT_EQ(value(QStringLiteral("select is_read from voicemails where id = '%1'").arg(membersMessage)), "f");

    // The workflow columns change.
    const Reply worked = backend.rest("PATCH", QStringLiteral("voicemails?id=eq.%1&select=status,is_read,is_archived").arg(message),
                                      {{"is_read", true}, {"read_at", "2030-01-01T00:00:00Z"}, {"status", "archived"}, {"is_archived", true},
                                       {"archived_at", "2030-01-01T00:00:00Z"}},
                                      "agent");
    // The select in the path limits the returned columns, so read_at and archived_at are sent but
    // not compared.
    EXPECT_EQ(worked.json(), (Json::array({{{"status", "archived"}, {"is_read", true}, {"is_archived", true}}}))) << worked.body.constData();

    // Who wrote an event and when, and who reviewed, come from the request.
    const Reply event = client.send("POST", QStringLiteral("/rest/v1/voicemail_events"),
                                    QByteArray::fromStdString(Json{{"voicemail_id", message.toStdString()},
                                                                   {"event_type", "voicemail_archived"},
                                                                   {"performed_by", memberId},
                                                                   {"created_at", "2000-01-01T00:00:00Z"}}
                                                                  .dump()),
                                    {{"Prefer", "return=minimal"}}, backend.token(QStringLiteral("agent")));
    // The request asks for a minimal answer because an agent cannot read voicemail_events, as the
    // empty read below shows. The status is therefore the only sign of success here.
    EXPECT_EQ(event.status, 201) << event.body.constData();
    // The request claimed the member as author and the year 2000 as time; the row must hold the
    // agent and a time within the last minute. Joining the boolean to text yields "true", not the
    // "t" of a plain boolean column.
    EXPECT_EQ(value(QStringLiteral("select performed_by || ' ' || (created_at > now() - interval '1 minute') from voicemail_events "
                                   "where voicemail_id = '%1'")
                        .arg(message)),
              QString::fromStdString(agentId) + QStringLiteral(" true"));
    EXPECT_TRUE(seen(QStringLiteral("agent"), QStringLiteral("voicemail_events?select=id&voicemail_id=eq.") + message).isEmpty());
    // Exactly one row is expected, so the PATCH that archived the message must not have logged an
    // event of its own.
    EXPECT_EQ(seen(QStringLiteral("super_admin"), QStringLiteral("voicemail_events?select=voicemail_id&voicemail_id=eq.") + message,
                   "voicemail_id"),
              QStringList{message});

    // The empty disposition is deliberate: it must come back as an empty string, not as null or
    // the former value.
    const Json corrections{{"summary", "Wants a quote"}, {"disposition", ""}, {"outcome", "Interested"}, {"sentiment", "positive"},
                           {"priority", "high"}};
    // The corrected values are sent twice, once as the columns themselves and once as a whole
    // under human_corrections. The update call adds the review fields to the copy and leaves
    // `corrections` unchanged.
    Json review = corrections;
    review.update(Json{{"human_corrections", corrections}, {"review_status", "corrected"}, {"reviewed_by", memberId},
                       {"reviewed_at", "2000-01-01T00:00:00Z"}});
    const Reply reviewed = backend.rest("PATCH", QStringLiteral("conversation_ai_analysis?id=eq.%1&select=summary,disposition,review_status,reviewed_by").arg(ai),
                                        review, "agent");
    // The request named the member as reviewer, yet the agent who sent it must be stored.
    EXPECT_EQ(reviewed.json(), (Json::array({{{"summary", "Wants a quote"}, {"disposition", ""}, {"review_status", "corrected"},
                                              {"reviewed_by", agentId}}})))
        << reviewed.body.constData();
    // The time sent was in the year 2000, so only a time set by the server can pass.
    EXPECT_EQ(value(QStringLiteral("select reviewed_at > now() - interval '1 minute' from conversation_ai_analysis where id = '%1'").arg(ai)),
              "t");
}

// The name must follow the contact's row: a rename shows in the next read, and deleting the
// contact leaves the message in place with a null contact.
TEST_F(CallRecordsAccessTest, AMessageCarriesItsContactsCurrentName) {
    const QString person = contact(QStringLiteral("Vera Voicemail"));
    const QString message = voicemail(QStringLiteral("agent"), person);
    // Reads again at each call, so the checks see the state after the latest SQL change. If the
    // message itself were gone, at(0) would throw and fail the test.
    const auto contacts = [&] {
        const Reply reply = backend.rest("GET", QStringLiteral("voicemails?select=contacts&id=eq.") + message, nullptr, "agent");
        return reply.json().at(0)["contacts"];
    };
    EXPECT_EQ(contacts(), (Json{{"id", person.toStdString()}, {"name", "Vera Voicemail"}}));
    client.sql(QStringLiteral("update contacts set full_name = 'Vera Renamed' where id = '%1'").arg(person));
    EXPECT_EQ(contacts(), (Json{{"id", person.toStdString()}, {"name", "Vera Renamed"}}));
    client.sql(QStringLiteral("delete from contacts where id = '%1'").arg(person));
    EXPECT_TRUE(contacts().is_null());
}

TEST_F(CallRecordsAccessTest, VoicemailChangesReachOnlyThoseWhoWorkTheMessage) {
    const QString message = voicemail(QStringLiteral("agent"));
    // The filter names this one message, so updates to other voicemails cannot satisfy or spoil
    // the checks.
    const Json binding = Json::array(
        {{{"event", "UPDATE"}, {"schema", "public"}, {"table", "voicemails"}, {"filter", "id=eq." + message.toStdString()}}});
    PhoenixSocket agent(client, QStringLiteral("1.0.0"));
    PhoenixSocket admin(client, QStringLiteral("1.0.0"));
    PhoenixSocket member(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(agent.connected && admin.connected && member.connected);
    for (auto [socket, role] : {std::pair{&agent, "agent"}, {&admin, "admin"}, {&member, "member"}}) {
        // The three joins differ only in their token, so any difference in what arrives comes from
        // the role. They must be accepted before the PATCH, or the change could pass before a
        // socket listens.
        ASSERT_EQ(socket->join(QStringLiteral("realtime:voicemail"), backend.token(QString::fromLatin1(role)), binding)["payload"]["status"], "ok");
    }

    ASSERT_EQ(backend.rest("PATCH", QStringLiteral("voicemails?id=eq.") + message, {{"is_read", true}}, "agent").status, 200);
    // Waits up to ten seconds for both permitted sockets. Once they have the change, it is known
    // to have been sent out, which gives the member's silence a meaning.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !agent.changes().empty() && !admin.changes().empty(); }, 10000));
    EXPECT_EQ(agent.changes().back()["record"]["is_read"], true);
    // The condition is never true, so this keeps the event loop running for the full 300 ms and
    // gives a wrongly delivered change time to reach the member.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(member.changes().empty()) << "a member saw an agent's voicemail";
}

}  // namespace
