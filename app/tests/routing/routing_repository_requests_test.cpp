/*
 * Runs the routing repository on a real Supabase client with a fake transport, and checks the
 * requests that come out and the failures that come back. A test sets replies or failure statuses
 * by method and table, awaits a repository call, then picks the recorded requests with sent() and
 * compares their query or body. Since the transport records every request, a test can also show
 * that nothing was sent, or that one save took exactly one call.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "core/errors/app_failure.h"
#include "features/routing/data/routing_repository.h"

#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <gtest/gtest.h>

using namespace zelmo;
using supabase::test::decodedQuery;
using zelmo::testing::await;

namespace {

// Queries compare as std::string, which failures print readably.
std::string query(const supabase::HttpRequest& request) {
    return decodedQuery(request).toStdString();
}

// The client is built from the transport and the repository from the client, so these members must
// stay declared in that order. The reply maps come after them, which works because the handler
// looks at them only when a request arrives.
class RoutingRepositoryRequests : public ::testing::Test {
protected:
    RoutingRepositoryRequests()
        : transport(std::make_shared<supabase::test::FakeTransport>()),
          client(QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
                 supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(client) {
        transport->handler = [this](const supabase::HttpRequest& request) {
            // The key is the method and the last part of the path, such as "PATCH phone_numbers".
            // A database function is keyed by its own name, as in "POST save_ring_group".
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.path().section('/', -1);
            const auto failing = failures.find(key);
            // Failures are looked up first, so a status set here wins over a reply stored under
            // the same key.
            if (failing != failures.end()) {
                return supabase::test::jsonReply(failing->second, Json{{"message", "refused"}, {"code", "42501"}});
            }
            // Without a stored reply the answer is a success with no rows, which is enough for
            // inserts, deletes and lists but not for the routing update.
            const auto reply = replies.find(key);
            return supabase::test::jsonReply(200, reply == replies.end() ? Json::array() : reply->second);
        };
    }

    // Gives the matching requests in the order they were sent. The slash in front of the name
    // makes it match a whole path part, not just the end of a longer name.
    std::vector<supabase::HttpRequest> sent(const char* method, const char* table) const {
        std::vector<supabase::HttpRequest> found;
        for (const supabase::HttpRequest& request : transport->requests) {
            if (request.method == method && request.url.path().endsWith(QLatin1Char('/') + QLatin1String(table))) {
                found.push_back(request);
            }
        }
        return found;
    }
    static Json body(const supabase::HttpRequest& request) { return Json::parse(request.body.toStdString()); }

    // Awaits the task and turns its outcome into text. Only AppFailure is caught: any other
    // exception leaves the helper and fails the test, so a call checked through here also proves
    // the type of its failure. The text for success is one that no expected message uses.
    template <class T>
    QString failureOf(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Fills in the arguments that stay the same in every case. The spaces around the whisper text
    // are deliberate input: the expected rows hold it trimmed, as "Sales call".
    QCoro::Task<> saveRouting(RoutingType type, std::optional<QString> target, QString forward,
                              std::optional<RoutingType> afterHours = std::nullopt,
                              std::optional<QString> afterHoursTarget = std::nullopt, QString afterHoursForward = {},
                              QString greeting = {}) {
        return repository.saveRouting(QStringLiteral("n1"), type, std::move(target), std::move(forward), 25,
                                      QStringLiteral("Asia/Manila"), afterHours, std::move(afterHoursTarget),
                                      std::move(afterHoursForward), std::move(greeting), QStringLiteral("  Sales call  "));
    }

    std::shared_ptr<supabase::test::FakeTransport> transport;
    supabase::SupabaseClient client;
    RoutingRepository repository;
    // The update asks for the id of the row it changed and counts an empty answer as a missing
    // record, so by default one row comes back. A test for the missing record replaces this entry.
    std::map<QString, Json> replies{{QStringLiteral("PATCH phone_numbers"), Json::array({{{"id", "n1"}}})}};
    std::map<QString, int> failures;
};

TEST_F(RoutingRepositoryRequests, ListsAskForExactlyTheirColumnsFiltersAndOrder) {
    // One agent has a null name and the other lacks an extension, for the fallbacks checked at the
    // end.
    replies[QStringLiteral("GET profiles")] =
        Json::array({{{"id", "u1"}, {"full_name", nullptr}, {"extension", "101"}}, {{"id", "u2"}, {"full_name", "Bo"}}});
    await(repository.numbers());
    await(repository.ringGroups());
    await(repository.holidays());
    const std::vector<AgentChoice> agents = await(repository.agents());
    await(repository.numbersUsingGroup(QStringLiteral("g,1")));

    // The client sends selects without their spaces.
    EXPECT_EQ(query(sent("GET", "phone_numbers").at(0)), "select=" + QString(RoutingRepository::kNumberColumns).remove(QLatin1Char(' ')).toStdString() +
                  std::string("&status=eq.active&supports_voice=eq.true&order=phone_number.asc.nullslast"));
    // Members and their profiles are embedded in the same select, so the groups need no second
    // request.
    EXPECT_EQ(query(sent("GET", "ring_groups").at(0)), std::string("select=id,name,strategy,ring_timeout,is_active,ring_group_members(id,ring_group_id,user_id,"
                             "priority,profiles(full_name,presence,extension))&order=name.asc.nullslast"));
    EXPECT_EQ(query(sent("GET", "holidays").at(0)), std::string("select=id,holiday_date,name,phone_number_id&order=holiday_date.asc.nullslast"));
    // Members and targets to route to are active staff, never members (customers), by name A to Z.
    EXPECT_EQ(query(sent("GET", "profiles").at(0)),
              std::string("select=id,full_name,extension&is_active=eq.true&role=in.(\"super_admin\",\"admin\",\"agent\")"
                          "&order=full_name.asc.nullslast"));
    // The group id is quoted, so it cannot add a condition of its own.
    EXPECT_EQ(query(sent("GET", "phone_numbers").at(1)), std::string("select=phone_number&or=(routing_target.eq.\"g,1\",after_hours_target.eq.\"g,1\")"));

    ASSERT_EQ(agents.size(), 2u);
    // A null name becomes a visible placeholder, while a missing extension stays empty.
    EXPECT_EQ(agents[0].name, QStringLiteral("Unnamed"));
    EXPECT_EQ(agents[0].extension, QStringLiteral("101"));
    EXPECT_EQ(agents[1].name, QStringLiteral("Bo"));
    EXPECT_FALSE(agents[1].extension);
}

// Each case is either refused with a message or written as one full row. Every column is sent,
// with null for those the chosen types do not use, so values from an earlier routing type do not
// stay behind in the record.
TEST_F(RoutingRepositoryRequests, SaveRoutingChecksThenWritesOnlyWhatTheTypesUse) {
    const struct {
        const char* what;
        std::function<QCoro::Task<>()> save;
        // An empty text means the save must succeed and the values are compared; otherwise the
        // values are unused.
        const char* failure;
        Json values;
    } cases[] = {
        {"six digits", [&] { return saveRouting(RoutingType::forward, std::nullopt, QStringLiteral("555010")); },
         "Forwarding needs a dialable number to forward to.", nullptr},
        {"group without target", [&] { return saveRouting(RoutingType::ringGroup, std::nullopt, QString()); },
         "Choose which ring group receives these calls.", nullptr},
        {"agent without target", [&] { return saveRouting(RoutingType::user, std::nullopt, QString()); },
         "Choose which one agent receives these calls.", nullptr},
        // After hours the backend would send such calls to voicemail.
        {"after-hours forward without a number",
         [&] { return saveRouting(RoutingType::user, QStringLiteral("u1"), QString(), RoutingType::forward); },
         "Forwarding after hours needs a dialable number to forward to.", nullptr},
        {"after-hours group without target",
         [&] { return saveRouting(RoutingType::user, QStringLiteral("u1"), QString(), RoutingType::ringGroup); },
         "Choose which ring group receives calls after hours.", nullptr},
        {"after-hours agent without target",
         [&] { return saveRouting(RoutingType::voicemail, std::nullopt, QString(), RoutingType::user); },
         "Choose which one agent receives calls after hours.", nullptr},
        {"forward typed loosely",
         [&] {
             // Forwarding uses a number and no target, so "u9" is dropped, while the after-hours
             // agent keeps "u3". The number loses its punctuation and gains +1: (212) 555-0143
             // becomes +12125550143.
             return saveRouting(RoutingType::forward, QStringLiteral("u9"), QStringLiteral("(212) 555-0143"), RoutingType::user,
                                QStringLiteral("u3"));
         },
         "",
         {{"routing_type", "forward"}, {"routing_target", nullptr}, {"forward_number", "+12125550143"}, {"ring_timeout", 25},
          {"timezone", "Asia/Manila"}, {"after_hours_routing", "user"}, {"after_hours_target", "u3"},
          {"after_hours_forward_number", nullptr}, {"voicemail_greeting", nullptr}, {"whisper_message", "Sales call"}}},
        {"each period forwarding to its own number",
         [&] {
             // The two periods have separate number columns, so neither number may replace the
             // other.
             return saveRouting(RoutingType::forward, std::nullopt, QStringLiteral("(212) 555-0143"), RoutingType::forward,
                                std::nullopt, QStringLiteral("(312) 555-0199"));
         },
         "",
         {{"routing_type", "forward"}, {"routing_target", nullptr}, {"forward_number", "+12125550143"}, {"ring_timeout", 25},
          {"timezone", "Asia/Manila"}, {"after_hours_routing", "forward"}, {"after_hours_target", nullptr},
          {"after_hours_forward_number", "+13125550199"}, {"voicemail_greeting", nullptr}, {"whisper_message", "Sales call"}}},
        {"voicemail with a stale target",
         [&] {
             // Voicemail uses neither a target nor a number, so both are written as null although
             // they were passed in. After hours the ring group keeps "g2" and drops the number.
             return saveRouting(RoutingType::voicemail, QStringLiteral("g1"), QStringLiteral("(212) 555-0143"),
                                RoutingType::ringGroup, QStringLiteral("g2"), QStringLiteral("(312) 555-0199"),
                                QStringLiteral("  Hello  "));
         },
         "",
         {{"routing_type", "voicemail"}, {"routing_target", nullptr}, {"forward_number", nullptr}, {"ring_timeout", 25},
          {"timezone", "Asia/Manila"}, {"after_hours_routing", "ring_group"}, {"after_hours_target", "g2"},
          {"after_hours_forward_number", nullptr}, {"voicemail_greeting", "Hello"}, {"whisper_message", "Sales call"}}},
        {"group, after hours forwarded",
         [&] {
             // The reverse of the case before: the group keeps its target and drops the number,
             // and the after-hours forward keeps its number and drops "x". A greeting of spaces
             // only is stored as null, not as empty text.
             return saveRouting(RoutingType::ringGroup, QStringLiteral("g1"), QStringLiteral("(212) 555-0143"), RoutingType::forward,
                                QStringLiteral("x"), QStringLiteral("(312) 555-0199"), QStringLiteral("   "));
         },
         "",
         {{"routing_type", "ring_group"}, {"routing_target", "g1"}, {"forward_number", nullptr}, {"ring_timeout", 25},
          {"timezone", "Asia/Manila"}, {"after_hours_routing", "forward"}, {"after_hours_target", nullptr},
          {"after_hours_forward_number", "+13125550199"}, {"voicemail_greeting", nullptr}, {"whisper_message", "Sales call"}}},
    };
    for (const auto& c : cases) {
        // All cases share one transport, so requests of the case before would otherwise be counted
        // here.
        transport->requests.clear();
        const QString failure = failureOf(c.save());
        if (*c.failure) {
            EXPECT_EQ(failure, QString::fromUtf8(c.failure)) << c.what;
            // The check has to come before the write: a refused save sends no request at all.
            EXPECT_TRUE(transport->requests.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(failure, QStringLiteral("<no failure>")) << c.what;
        ASSERT_EQ(sent("PATCH", "phone_numbers").size(), 1u) << c.what;
        const supabase::HttpRequest& update = sent("PATCH", "phone_numbers")[0];
        // Comparing the full text of the body also catches a column too many or too few.
        EXPECT_EQ(body(update).dump(), c.values.dump()) << c.what;
        EXPECT_EQ(query(update), std::string("select=id&id=eq.n1")) << c.what;
    }
}

TEST_F(RoutingRepositoryRequests, AnUpdateThatMatchedNoRowIsNoSuccess) {
    // The backend answers an update that matched nothing with a success and no rows, so the
    // repository has to look at the rows to notice it.
    replies[QStringLiteral("PATCH phone_numbers")] = Json::array();
    EXPECT_EQ(failureOf(saveRouting(RoutingType::voicemail, std::nullopt, QString())), QStringLiteral("That record no longer exists."));
    // The empty reply is still stored, but the status takes precedence, so this call fails as a
    // refused request.
    failures[QStringLiteral("PATCH phone_numbers")] = 500;
    EXPECT_NE(failureOf(saveRouting(RoutingType::voicemail, std::nullopt, QString())), QStringLiteral("<no failure>"));
}

TEST_F(RoutingRepositoryRequests, BusinessHoursGoInOneUpsertWithTheDialogsZone) {
    std::vector<BusinessHours> days;
    for (int day = 0; day < 7; ++day) {
        // The days are given another number, their own ids and another zone on purpose. The number
        // and zone passed to the save must replace theirs, and the ids must not be sent.
        BusinessHours hours = BusinessHours::defaultDay(QStringLiteral("other"), day);
        hours.id = QStringLiteral("row-%1").arg(day);
        hours.timezone = QStringLiteral("America/Chicago");
        days.push_back(hours);
    }
    // Opening hours that run past midnight are written as they are, with the closing time before
    // the opening time.
    days[3] = days[3].copyWith(QStringLiteral("22:00:00"), QStringLiteral("06:00:00"));
    await(repository.saveBusinessHours(days, QStringLiteral("n1"), QStringLiteral("UTC")));

    ASSERT_EQ(transport->requests.size(), 1u);
    const supabase::HttpRequest& upsert = transport->requests[0];
    EXPECT_EQ(upsert.method, "POST");
    // A number has one row for each weekday, so a conflict on this pair updates the existing row.
    // That is why the rows can do without their ids.
    EXPECT_EQ(query(upsert), std::string("on_conflict=phone_number_id,day_of_week"));
    EXPECT_TRUE(supabase::test::headerOf(upsert, "Prefer").contains("resolution=merge-duplicates"));
    const Json rows = body(upsert);
    ASSERT_EQ(rows.size(), 7u);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(rows[day]["day_of_week"], day);
        EXPECT_EQ(rows[day]["timezone"], "UTC");
        EXPECT_EQ(rows[day]["phone_number_id"], "n1");
        // The six columns are number, weekday, opening time, closing time, closed flag and zone,
        // which leaves no room for the id.
        EXPECT_EQ(rows[day].size(), 6u);
        EXPECT_EQ(rows[day]["is_closed"], day == 0 || day == 6);
    }
    EXPECT_EQ(rows[3]["open_time"], "22:00:00");
    EXPECT_EQ(rows[3]["close_time"], "06:00:00");
}

TEST_F(RoutingRepositoryRequests, ARingGroupIsSavedWithItsMembersInOneCall) {
    // Members are pairs of priority and user id. "b" comes before "a" to show that the priority
    // decides the order, not the id. The flag after the group id tells a new group from a changed
    // one.
    await(repository.saveRingGroup(QStringLiteral("g1"), true, QStringLiteral("  Sales  "), RingStrategy::longestIdle, 35, true,
                                   {{1, QStringLiteral("b")}, {2, QStringLiteral("a")}}));
    await(repository.saveRingGroup(QStringLiteral("g1"), false, QStringLiteral("Support"), RingStrategy::sequential, 20, false, {}));
    ASSERT_EQ(transport->requests.size(), 2u) << "one call a save, nothing before or after it";
    const std::vector<supabase::HttpRequest> saves = sent("POST", "save_ring_group");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(body(saves[0]).dump(), (Json{{"p_id", "g1"},
                                           {"p_create", true},
                                           {"p_name", "Sales"},
                                           {"p_strategy", "longest_idle"},
                                           {"p_ring_timeout", 35},
                                           {"p_is_active", true},
                                           {"p_members", Json::array({{{"user_id", "b"}, {"priority", 1}}, {{"user_id", "a"}, {"priority", 2}}})}})
                                          .dump());
    EXPECT_EQ(body(saves[1])["p_create"], false);
    // A group without members sends an empty list instead of leaving the argument out.
    EXPECT_EQ(body(saves[1])["p_members"], Json::array());

    failures[QStringLiteral("POST save_ring_group")] = 403;
    EXPECT_NE(failureOf(repository.saveRingGroup(QStringLiteral("g1"), false, QStringLiteral("X"), RingStrategy::simultaneous, 20,
                                                 true, {})),
              QStringLiteral("<no failure>"));
}

TEST_F(RoutingRepositoryRequests, HolidaysAreWrittenAsThePickedCalendarDay) {
    // The date is sent as plain text without a time or zone, so no conversion can move it to a
    // neighbouring day. A name of spaces only becomes null, and so does a missing number.
    await(repository.addHoliday(QDate(2026, 7, 5), QStringLiteral("   "), std::nullopt));
    await(repository.addHoliday(QDate(2026, 12, 25), QStringLiteral(" Christmas "), QStringLiteral("n1")));
    // The reply to this delete has no rows and the call still succeeds, unlike the routing update.
    await(repository.deleteHoliday(QStringLiteral("h9")));
    const std::vector<supabase::HttpRequest> inserts = sent("POST", "holidays");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(body(inserts[0]).dump(), (Json{{"holiday_date", "2026-07-05"}, {"name", nullptr}, {"phone_number_id", nullptr}}).dump());
    EXPECT_EQ(body(inserts[1]).dump(), (Json{{"holiday_date", "2026-12-25"}, {"name", "Christmas"}, {"phone_number_id", "n1"}}).dump());
    EXPECT_EQ(query(sent("DELETE", "holidays").at(0)), std::string("id=eq.h9"));
}

TEST_F(RoutingRepositoryRequests, FailuresLeaveAsAppFailure) {
    // Two kinds of failure are covered: a status the backend refuses with, for a read and for a
    // delete, and a successful reply whose row cannot be read because its id is a number. Both
    // must reach the caller as the same type.
    failures[QStringLiteral("GET ring_groups")] = 403;
    failures[QStringLiteral("DELETE ring_groups")] = 500;
    replies[QStringLiteral("GET holidays")] = Json::array({{{"id", 5}}});
    EXPECT_NE(failureOf(repository.ringGroups()), QStringLiteral("<no failure>"));
    EXPECT_NE(failureOf(repository.deleteRingGroup(QStringLiteral("g1"))), QStringLiteral("<no failure>"));
    EXPECT_NE(failureOf(repository.holidays()), QStringLiteral("<no failure>"));
}

}  // namespace
