// Call outcomes (save_call_disposition) and the row security of the softphone's tables, per role.
#include "backend_client.h"
#include "phoenix_socket.h"
#include "softphone_backend.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::PhoenixSocket;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

// Each test gets its own client and session cache. Steps under test go through backend as a role,
// while set-up, clean-up and checks mostly use SQL, so that row security does not get in their
// way.
class SoftphoneDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp before any SQL is sent. GoogleTest then leaves out the test
        // body but still runs TearDown, which finds no numbers to clean up.
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        backend.resetDemoLines();
    }
    void TearDown() override {
        // Runs after a failed ASSERT as well, so contacts do not pile up. It removes contacts
        // only; do-not-call entries and outcomes that a test adds must be deleted by that test.
        for (const QString& number : m_numbers) {
            client.sql(QStringLiteral("delete from contacts where phone_mobile = '%1'").arg(number));
        }
    }

    // A contact of this test only (removed after it), on a number nobody else uses.
    QString newContact(const QString& name) {
        // The upper bound is exclusive, so the random part runs from 2000000 to 9999998 and has
        // seven digits in every case. A number such as +19172000000 is thus "+1" and ten digits, a
        // form that register-outbound-intent accepts.
        const QString number = QStringLiteral("+1917%1").arg(QRandomGenerator::global()->bounded(2000000, 9999999));
        client.sql(QStringLiteral("insert into contacts (full_name, phone_mobile, status) values ('%1', '%2', 'new')").arg(name, number));
        m_numbers << number;
        return number;
    }
    // Calls the procedure with all five arguments; a null Json goes out as null rather than being
    // left out. The reply is returned unchecked, because some tests expect 204 and others a
    // refusal.
    Reply save(const QString& callLogId, const char* label, const Json& notes, const Json& callbackAt, const Json& contactStatus,
               const char* role = "agent") {
        return backend.rest("POST", QStringLiteral("rpc/save_call_disposition"),
                            {{"p_call_log_id", callLogId.toStdString()},
                             {"p_disposition", label},
                             {"p_notes", notes},
                             {"p_callback_at", callbackAt},
                             {"p_contact_status", contactStatus}},
                            role);
    }
    Json pendingCallbacks(const QString& callLogId) {
        // Times are formatted in UTC so that a comparison does not hang on the database's time
        // zone. json_agg gives null over no rows, and coalesce turns that into an empty array,
        // which tests can compare with Json::array().
        const auto rows = client.sql(QStringLiteral("select coalesce(json_agg(json_build_object('at', to_char(scheduled_for at time zone 'UTC', "
                                                    "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), 'notes', notes, 'user_id', user_id)), '[]') "
                                                    "from callbacks where call_log_id = '%1' and status = 'pending'")
                                         .arg(callLogId));
        const QByteArray text = rows.value(0).value(0).toUtf8();
        return Json::parse(text.begin(), text.end(), nullptr, false);
    }
    QString contactStatus(const QString& number) {
        // Joins both values so that one comparison covers them, for example "active/false" or
        // "dnc/true". A number without a contact gives an empty string.
        return client.sql(QStringLiteral("select status || '/' || is_dnc from contacts where phone_mobile = '%1'").arg(number)).value(0).value(0);
    }

    // Must stay declared before backend, which keeps a reference to it: members are built in this
    // order and destroyed in reverse.
    BackendClient client;
    SoftphoneBackend backend{client};

private:
    QStringList m_numbers;
};

// Saves four outcomes on one call in turn, so each step also shows what the earlier ones left
// behind. The order matters, as the later expectations build on the contact status and callback
// saved before.
TEST_F(SoftphoneDataTest, AnOutcomeIsRecordedWithOnePendingCallbackAndTheContactStatus) {
    const QString number = newContact(QStringLiteral("Outcome Olive"));
    const QString call = backend.outboundCall(QStringLiteral("agent"), number);
    const std::string agent = backend.userId("agent").toStdString();

    ASSERT_EQ(save(call, "Callback Requested", "after lunch", "2030-01-01T13:30:00.000Z", "active").status, 204);
    EXPECT_EQ(backend.callLog(call)["disposition"], "Callback Requested");
    EXPECT_EQ(backend.callLog(call)["notes"], "after lunch");
    // The extra parentheses keep the macro from splitting the braces at their commas. The callback
    // carries the call's notes and belongs to the agent, and comparing the whole array also proves
    // that there is just one.
    EXPECT_EQ(pendingCallbacks(call), (Json::array({{{"at", "2030-01-01T13:30:00Z"}, {"notes", "after lunch"}, {"user_id", agent}}})));
    EXPECT_EQ(contactStatus(number), "active/false");

    // Saving again replaces the callback; without notes, callback or status those are cleared or kept.
    ASSERT_EQ(save(call, "Interested", nullptr, "2030-01-02T09:00:00+02:00", nullptr).status, 204);
    // 09:00 at +02:00 is 07:00 UTC, so the offset was honoured. The callback of the first save is
    // no longer pending, and the null notes replaced "after lunch" in both the callback and the
    // call.
    EXPECT_EQ(pendingCallbacks(call), (Json::array({{{"at", "2030-01-02T07:00:00Z"}, {"notes", nullptr}, {"user_id", agent}}})));
    EXPECT_TRUE(backend.callLog(call)["notes"].is_null());
    // A null contact status means "leave as it is", unlike null notes, which clear the old ones.
    EXPECT_EQ(contactStatus(number), "active/false");
    ASSERT_EQ(save(call, "Interested", nullptr, nullptr, "archived").status, 204);
    // Saving without a callback time also takes away the one still pending from the save before.
    EXPECT_EQ(pendingCallbacks(call), Json::array());
    EXPECT_EQ(contactStatus(number), "archived/false");

    // An admin may record the outcome of anyone's call.
    EXPECT_EQ(save(call, "Wrong Number", nullptr, nullptr, nullptr, "admin").status, 204);
    EXPECT_EQ(backend.callLog(call)["disposition"], "Wrong Number");
}

// Each case fails for one reason, and the checks after the loop show that none of the refused
// saves left a trace on the call.
TEST_F(SoftphoneDataTest, OutcomesAreRefusedForOtherUsersCallsAndUnknownValues) {
    const QString call = backend.outboundCall(QStringLiteral("agent"));
    // Inserted as the database owner, since agents may not add outcomes. The conflict clause
    // accepts a row left over from a run that was cut short.
    client.sql(QStringLiteral("insert into call_dispositions (label, is_active) values ('Retired outcome', false) on conflict do nothing"));
    struct Case {
        const char* what;
        const char* role;
        const char* label;
        Json contactStatus;
        const char* code;
    };
    // The codes are PostgreSQL's own: 42501 for insufficient privilege and 23514 for a check
    // violation. Comparing them tells a refusal for the wrong user from one for a bad value, which
    // a bare status would not.
    const Case cases[] = {
        {"someone else's call", "member", "Interested", nullptr, "42501"},
        {"an inactive outcome", "agent", "Retired outcome", nullptr, "23514"},
        {"an unknown outcome", "agent", "Sold a boat", nullptr, "23514"},
        {"an unknown contact status", "agent", "Interested", "vip", "23514"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Notes and a callback time are sent in every case, so a save that wrote something before
        // failing would be caught by the checks after the loop.
        const Reply reply = save(call, c.label, "n", "2030-01-01T00:00:00Z", c.contactStatus, c.role);
        EXPECT_GE(reply.status, 400);
        EXPECT_EQ(reply.json()["code"], c.code);
    }
    EXPECT_EQ(save(call, "Interested", nullptr, nullptr, nullptr, "member").json()["message"],
              "You can only record outcomes of your own calls.");
    EXPECT_TRUE(backend.callLog(call)["disposition"].is_null());
    EXPECT_EQ(pendingCallbacks(call), Json::array());
    // A failed EXPECT does not end the test, so this clean-up still runs after one.
    client.sql(QStringLiteral("delete from call_dispositions where label = 'Retired outcome'"));
}

// The caller's lead of the person called follows the outcome: its status, its callback time and so the
// leads page's "Worked" and "Callbacks due".
TEST_F(SoftphoneDataTest, AnOutcomeMovesTheCallersLeadOfThatContactAsTheOutcomeSays) {
    // A label that the lead rules do not know by name, so the lead's new status has to come from
    // whether the call was answered.
    client.sql(QStringLiteral("insert into call_dispositions (label) values ('Spoke briefly') on conflict do nothing"));
    const QString number = newContact(QStringLiteral("Lead Lena"));
    const QString contact = client.sql(QStringLiteral("select id from contacts where phone_mobile = '%1'").arg(number)).value(0).value(0);
    const QString agent = backend.userId(QStringLiteral("agent"));
    // Ordering by email makes the choice the same on every run. The seed data must hold a second
    // agent, or the id is empty and the insert of the other lead fails.
    const QString otherAgent =
        client.sql(QStringLiteral("select id from profiles where role = 'agent' and id <> '%1' order by email limit 1").arg(agent)).value(0).value(0);
    const QString lead = client.sql(QStringLiteral("insert into leads (contact_id, assigned_agent_id) values ('%1', '%2') returning id")
                                        .arg(contact, agent))
                             .value(0)
                             .value(0);
    // Same contact but another agent: this lead must stay as it was whatever the first agent
    // records.
    const QString othersLead = client.sql(QStringLiteral("insert into leads (contact_id, assigned_agent_id) values ('%1', '%2') returning id")
                                              .arg(contact, otherAgent))
                                   .value(0)
                                   .value(0);
    // In the past, and set on both leads before each case. An expected "called/" therefore also
    // proves that the old callback time was cleared, not that there was none.
    const QString overdue = QStringLiteral("2020-01-01T09:00:00Z");
    // "Do not call" has to stay the last case: its outcome puts the number on the do-not-call
    // list, and register-outbound-intent would then refuse the call that any later case needs. The
    // other cases can be reordered, because the loop resets both leads first.
    const struct {
        const char* what;
        const char* before;  // the lead's status
        const char* outcome;
        bool answered;
        Json callbackAt;
        QString after;  // status / callback time (UTC), empty when none
    } cases[] = {
        {"an overdue callback not interested", "callback", "Not Interested", true, nullptr, "called/"},
        {"a new lead interested", "new", "Interested", true, nullptr, "called/"},
        {"a voicemail left", "new", "Left Voicemail", false, nullptr, "voicemail/"},
        {"a callback asked for", "called", "Callback Requested", true, "2030-01-01T13:30:00Z", "callback/2030-01-01T13:30:00Z"},
        {"any outcome with a callback time", "new", "Interested", true, "2030-01-02T08:00:00Z", "callback/2030-01-02T08:00:00Z"},
        {"an outcome of no status of its own, answered", "new", "Spoke briefly", true, nullptr, "called/"},
        {"an outcome of no status of its own, unanswered", "callback", "Spoke briefly", false, nullptr, "no_answer/"},
        {"a booked lead stays booked", "booked", "Not Interested", true, nullptr, "booked/"},
        {"do not call", "booked", "Do Not Call", true, nullptr, "dnc/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client.sql(QStringLiteral("update leads set call_status = '%1', callback_at = '%2' where id in ('%3', '%4')")
                       .arg(QLatin1String(c.before), overdue, lead, othersLead));
        // A new call for each case starts unanswered and without an outcome, so nothing carries
        // over from the previous one.
        const QString call = backend.outboundCall(QStringLiteral("agent"), number);
        // Stands in for the provider's report of an answer. It decides the cases with "Spoke
        // briefly": answered gives "called", unanswered gives "no_answer".
        if (c.answered) {
            client.sql(QStringLiteral("update call_logs set answered_at = now() where id = '%1'").arg(call));
        }
        ASSERT_EQ(save(call, c.outcome, nullptr, c.callbackAt, nullptr).status, 204);
        // Gives status and callback time as one string, such as "callback/2030-01-01T13:30:00Z" or
        // "called/". The coalesce is needed because joining text with a null gives null, which
        // would lose the status too.
        const auto state = [this](const QString& id) {
            return client.sql(QStringLiteral("select call_status || '/' || coalesce(to_char(callback_at at time zone 'UTC', "
                                             "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), '') from leads where id = '%1'")
                                  .arg(id))
                .value(0)
                .value(0);
        };
        EXPECT_EQ(state(lead).toStdString(), c.after.toStdString());
        // The inner parentheses build a std::string first; c.before + "/" alone would try to add
        // two pointers. The other agent's lead must keep both its status and the overdue time.
        EXPECT_EQ(state(othersLead).toStdString(), c.before + ("/" + overdue.toStdString()));
    }
    // The last case listed this number, and TearDown deletes the contact but not the list entry.
    client.sql(QStringLiteral("delete from dnc_list where phone_number = '%1'").arg(number));
    client.sql(QStringLiteral("delete from call_dispositions where label = 'Spoke briefly'"));
}

// Whatever its outcome, a call made to someone meets the callbacks its agent had pending for them, so
// they leave "Callbacks due"; another agent's stay, and a callback the outcome asks for is pending.
TEST_F(SoftphoneDataTest, AnOutcomeMeetsTheCallersPendingCallbacksOfThatContact) {
    const QString number = newContact(QStringLiteral("Callback Cora"));
    const QString contact = client.sql(QStringLiteral("select id from contacts where phone_mobile = '%1'").arg(number)).value(0).value(0);
    const QString agent = backend.userId(QStringLiteral("agent"));
    const QString otherAgent =
        client.sql(QStringLiteral("select id from profiles where role = 'agent' and id <> '%1' order by email limit 1").arg(agent)).value(0).value(0);
    // Both callbacks hang on this earlier call, while the outcome is saved on a later one. They
    // can then be matched only through the contact and the agent, not through the call.
    const QString earlier = backend.outboundCall(QStringLiteral("agent"), number);
    const auto pending = [&](const QString& user) {
        // No status is given, so the row takes the column's default, which the check of the other
        // agent's callback below expects to be "pending".
        return client.sql(QStringLiteral("insert into callbacks (call_log_id, contact_id, user_id, scheduled_for) "
                                         "values ('%1', '%2', '%3', '2020-01-01T09:00:00Z') returning id")
                              .arg(earlier, contact, user))
            .value(0)
            .value(0);
    };
    const QString mine = pending(agent);
    const QString others = pending(otherAgent);
    const auto status = [this](const QString& id) {
        return client.sql(QStringLiteral("select status from callbacks where id = '%1'").arg(id)).value(0).value(0).toStdString();
    };

    // A plain outcome without a callback time is enough to complete the agent's own callback,
    // though its text says nothing about callbacks.
    const QString call = backend.outboundCall(QStringLiteral("agent"), number);
    ASSERT_EQ(save(call, "Not Interested", nullptr, nullptr, nullptr).status, 204);
    EXPECT_EQ(status(mine), "completed");
    EXPECT_EQ(status(others), "pending");

    // The second round checks the order inside the procedure: older callbacks are completed, yet
    // the one requested by this same outcome must survive.
    const QString again = backend.outboundCall(QStringLiteral("agent"), number);
    ASSERT_EQ(save(again, "Callback Requested", nullptr, "2030-01-01T13:30:00Z", nullptr).status, 204);
    const QList<QStringList> left = client.sql(QStringLiteral("select call_log_id from callbacks where status = 'pending' "
                                                              "and user_id = '%1' and contact_id = '%2'")
                                                   .arg(agent, contact));
    // One row with one column, the id of the newest call. Comparing the whole list fails both when
    // an old callback is left and when the new one was completed along with the others.
    EXPECT_EQ(left, QList<QStringList>{QStringList{again}}) << "only the callback this outcome asks for";
}

TEST_F(SoftphoneDataTest, ADoNotCallOutcomeBlocksTheNumberInAnyCase) {
    // Has words before the phrase and "NOT" in capitals, so it takes a match on part of the label
    // that ignores case; comparing with "Do Not Call" as a whole would miss it.
    client.sql(QStringLiteral("insert into call_dispositions (label) values ('Customer said: do NOT call') on conflict do nothing"));
    // The other person is to_number on an outbound call and from_number on an inbound one, and it
    // is that side which must be blocked, not the agent's line.
    for (const char* direction : {"outbound", "inbound"}) {
        SCOPED_TRACE(direction);
        const QString number = newContact(QStringLiteral("Blocked %1").arg(QLatin1String(direction)));
        // Both branches give the id of a call log with the new contact's number. For the inbound
        // one, get() throws when the reply has no id, so the test stops there instead of going on
        // with an empty one.
        const QString call =
            QLatin1String(direction) == QLatin1String("outbound")
                ? backend.outboundCall(QStringLiteral("agent"), number)
                : QString::fromStdString(backend.invoke("register-inbound-invite",
                                                        {{"call_id", SoftphoneBackend::newUuid().toStdString()},
                                                         {"session_id", "s"},
                                                         {"from_number", number.toStdString()},
                                                         {"to_number", "+12125550111"}},
                                                        "agent")
                                             .json()["call_log_id"]
                                             .get<std::string>());
        ASSERT_EQ(save(call, "Customer said: do NOT call", nullptr, nullptr, "active").status, 204);
        // "active" was asked for in the same save, so this shows that a do-not-call outcome
        // outranks the contact status sent with it.
        EXPECT_EQ(contactStatus(number), "dnc/true");
        EXPECT_EQ(backend.count(QStringLiteral("select 1 from dnc_list where phone_number = '%1'").arg(number)), 1);
        // Closes the circle: the entry written by the outcome is the one that outbound
        // registration looks up, so the next attempt to dial is refused.
        const Reply again = backend.invoke("register-outbound-intent",
                                           {{"client_call_id", SoftphoneBackend::newUuid().toStdString()}, {"to_number", number.toStdString()}},
                                           "agent");
        EXPECT_EQ(again.status, 403);
        EXPECT_EQ(again.json()["code"], "dnc");
        client.sql(QStringLiteral("delete from dnc_list where phone_number = '%1'").arg(number));
    }
    client.sql(QStringLiteral("delete from call_dispositions where label = 'Customer said: do NOT call'"));
}

// Goes through reads first and writes second, using one call each of the agent and the member plus
// a callback of the agent's.
TEST_F(SoftphoneDataTest, RowSecurityPerRole) {
    const QString agentCall = backend.outboundCall(QStringLiteral("agent"));
    const QString memberCall = backend.outboundCall(QStringLiteral("member"));
    ASSERT_EQ(save(agentCall, "Interested", "cb", "2030-05-05T10:00:00Z", nullptr).status, 204);
    const QString callback = client.sql(QStringLiteral("select id from callbacks where call_log_id = '%1'").arg(agentCall)).value(0).value(0);
    // Returns what a role can see as a sorted list, since the server promises no order here. Rows
    // are known by id, or by phone_number when the query selected no id.
    const auto ids = [&](const char* role, const QString& path) {
        QStringList seen;
        const Reply reply = backend.rest("GET", path, nullptr, QString::fromLatin1(role));
        for (const Json& row : reply.json()) {
            seen << QString::fromStdString(row.value("id", row.value("phone_number", std::string())));
        }
        seen.sort();
        return seen;
    };
    // Asks for just these two calls, so the many logs of other tests and runs cannot change the
    // result.
    const QString calls = QStringLiteral("call_logs?select=id&id=in.(%1,%2)").arg(agentCall, memberCall);
    QStringList both{agentCall, memberCall};
    // Sorted as ids() sorts, because random ids come in no particular order.
    both.sort();
    EXPECT_EQ(ids("agent", calls), QStringList{agentCall});
    EXPECT_EQ(ids("member", calls), QStringList{memberCall});
    EXPECT_EQ(ids("admin", calls), both);
    EXPECT_EQ(ids("super_admin", calls), both);

    const QString ownCallback = QStringLiteral("callbacks?select=id&id=eq.") + callback;
    EXPECT_EQ(ids("agent", ownCallback), QStringList{callback});
    EXPECT_EQ(ids("admin", ownCallback), QStringList{callback});
    EXPECT_TRUE(ids("member", ownCallback).isEmpty());
    // Agents read their own line and the shared one, not another user's.
    EXPECT_EQ(ids("agent", QStringLiteral("phone_numbers?select=phone_number&phone_number=like.%2B121255501*")),
              (QStringList{QStringLiteral("+12125550100"), QStringLiteral("+12125550111")}));
    // %2B is an encoded plus, as a bare one in a query can be read as a space, and * is
    // PostgREST's wildcard. The pattern covers ...0110 and ...0111. Do not call arg() on this
    // string: it would take %2 for a placeholder.
    EXPECT_EQ(ids("admin", QStringLiteral("phone_numbers?select=phone_number&phone_number=like.%2B1212555011*")).size(), 2);
    EXPECT_FALSE(ids("agent", QStringLiteral("contacts?select=id&limit=1")).isEmpty());
    EXPECT_TRUE(ids("member", QStringLiteral("contacts?select=id&limit=1")).isEmpty());
    // Members may read the outcomes though they see no contacts. The bound is a minimum because
    // other tests add outcomes of their own.
    EXPECT_GE(ids("member", QStringLiteral("call_dispositions?select=id&is_active=eq.true")).size(), 6);
    // A hidden row is no error: the agent gets an empty list where the super admin gets the one
    // settings row.
    EXPECT_TRUE(ids("agent", QStringLiteral("telnyx_settings?select=id")).isEmpty());
    EXPECT_EQ(ids("super_admin", QStringLiteral("telnyx_settings?select=id")).size(), 1);

    // Clients write none of these directly, except completing their own callbacks.
    const std::string agentId = backend.userId("agent").toStdString();
    struct Write {
        const char* role;
        QByteArray method;
        QString path;
        Json body;
    };
    // The agent may not change the notes of their own callback, although the patch of its status
    // further down succeeds, so the right depends on the columns written. Admins are refused as
    // well: reading all calls does not let them write one.
    const Write denied[] = {
        {"agent", "PATCH", QStringLiteral("call_logs?id=eq.") + agentCall, {{"status", "completed"}}},
        {"admin", "PATCH", QStringLiteral("call_logs?id=eq.") + agentCall, {{"disposition", "x"}}},
        {"agent", "POST", QStringLiteral("call_logs"), {{"user_id", agentId}, {"status", "completed"}}},
        {"agent", "DELETE", QStringLiteral("call_logs?id=eq.") + agentCall, nullptr},
        {"agent", "POST", QStringLiteral("callbacks"), {{"user_id", agentId}, {"scheduled_for", "2030-01-01T00:00:00Z"}}},
        {"agent", "PATCH", QStringLiteral("callbacks?id=eq.") + callback, {{"notes", "rewritten"}}},
        {"agent", "POST", QStringLiteral("call_dispositions"), {{"label", "Agent made this"}}},
        {"admin", "POST", QStringLiteral("call_dispositions"), {{"label", "Admin made this"}}},
        {"member", "POST", QStringLiteral("dnc_list"), {{"phone_number", "+12125550198"}}},
    };
    for (const Write& w : denied) {
        SCOPED_TRACE(std::string(w.role) + " " + w.method.toStdString() + " " + w.path.toStdString());
        const Reply reply = backend.rest(w.method, w.path, w.body, QString::fromLatin1(w.role));
        // A forbidden write answers 403, while a row that the role cannot see is passed over in
        // silence, as the member's patch below shows.
        EXPECT_EQ(reply.status, 403) << reply.body.constData();
    }
    // None of the refused patches or the delete touched the call, which still has the status it
    // was registered with.
    EXPECT_EQ(backend.callLog(agentCall)["status"], "initiating");
    // The callback is the agent's, so the member's patch matches no row and returns an empty list.
    // The agent's patch that follows would otherwise not prove much.
    EXPECT_TRUE(backend.rest("PATCH", QStringLiteral("callbacks?id=eq.") + callback, {{"status", "completed"}}, "member").json().empty());
    const Reply completed = backend.rest("PATCH", QStringLiteral("callbacks?id=eq.%1&select=status").arg(callback),
                                         {{"status", "completed"}, {"completed_at", "2030-05-05T10:05:00Z"}}, "agent");
    EXPECT_EQ(completed.json(), (Json::array({{{"status", "completed"}}})));

    // The same insert that was refused to an agent and an admin in the list above.
    const Reply created = backend.rest("POST", QStringLiteral("call_dispositions?select=id"), {{"label", "Super admin made this"}}, "super_admin");
    EXPECT_EQ(created.status, 201);
    client.sql(QStringLiteral("delete from call_dispositions where label = 'Super admin made this'"));
}

TEST_F(SoftphoneDataTest, CallLogChangesReachOnlyThoseWhoMayReadThem) {
    const QString call = backend.outboundCall(QStringLiteral("agent"));
    // The filter limits the subscription to this call, so updates that other tests make to
    // call_logs cannot reach either socket.
    const Json binding = Json::array(
        {{{"event", "UPDATE"}, {"schema", "public"}, {"table", "call_logs"}, {"filter", "id=eq." + call.toStdString()}}});
    PhoenixSocket agent(client, QStringLiteral("1.0.0"));
    PhoenixSocket member(client, QStringLiteral("1.0.0"));
    ASSERT_TRUE(agent.connected && member.connected);
    // Both joins must be confirmed before the hang-up. Without the member's, the empty list at the
    // end would prove nothing, as that socket would not have been listening.
    ASSERT_EQ(agent.join(QStringLiteral("realtime:calls"), backend.token("agent"), binding)["payload"]["status"], "ok");
    ASSERT_EQ(member.join(QStringLiteral("realtime:calls"), backend.token("member"), binding)["payload"]["status"], "ok");

    // Changes the row's status, which is the UPDATE that both sockets subscribed to.
    ASSERT_EQ(backend.invoke("hangup-call", {{"call_log_id", call.toStdString()}}, "agent").status, 200);
    // The sockets receive while the event loop runs, so the test pumps it until the agent's change
    // arrives or the limit is reached.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !agent.changes().empty(); }, 10000));
    EXPECT_EQ(agent.changes().back()["record"]["status"], "canceled");
    // The condition stays false on purpose, so the loop runs for the whole wait and a late message
    // to the member would still be caught. The result is of no interest.
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(member.changes().empty()) << "a member saw an agent's call";
}

}  // namespace
