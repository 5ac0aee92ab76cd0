/*
 * Checks the requests that LeadRepository sends and how it turns the answers into values or
 * errors. The fixture chains a recording transport, a client and the repository, so a call made
 * through await ends in transport->requests, where its query, method and body can be read. Answers
 * come from the shared reply value, which a test sets before the call, or from a handler the test
 * puts in its place.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "core/errors/app_failure.h"
#include "features/leads/data/lead_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QUrlQuery>

namespace zelmo {
namespace {

using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using zelmo::testing::await;

// What the repository asks of the backend, and how it reads the answers, over a fake transport.
class LeadRepositoryRequests : public ::testing::Test {
protected:
    // The handler captures this and reads reply when a request arrives, so a test can change the
    // answer after the fixture is built.
    LeadRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const supabase::HttpRequest&) { return jsonReply(200, reply); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(&backend) {}

    // The members are initialised in this order: the client takes the transport in its options,
    // and the repository takes the client's address, so it must be destroyed before the client.
    Json reply = Json::array();
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    LeadRepository repository;
};

TEST_F(LeadRepositoryRequests, ListFiltersEachOnItsOwnColumn) {
    // The spaces around Pat must be gone from the pattern, and the query must hold both conditions
    // on call_status, booked and callback.
    await(repository.leads(QStringLiteral("a1"), QStringLiteral("b1"), LeadCallStatus::booked, true,
                           QStringLiteral(" Pat ")));
    const QString query = decodedQuery(transport->requests.back());
    for (const char* part : {"batch_id=eq.b1", "assigned_agent_id=eq.a1", "call_status=eq.booked",
                             "call_status=eq.callback", "contact.full_name=ilike.*Pat*",
                             "order=created_at.desc.nullslast,id.desc.nullslast", "limit=1000"}) {
        EXPECT_TRUE(query.contains(QLatin1String(part))) << part << " in " << query.toStdString();
    }
    EXPECT_TRUE(query.contains(QStringLiteral("contact:contacts!inner(")));

    await(repository.leads());
    const QString bare = decodedQuery(transport->requests.back());
    EXPECT_FALSE(bare.contains(QLatin1String("eq.")) || bare.contains(QLatin1String("ilike"))) << bare.toStdString();

    // contact_id is a number where text is expected. ADD_FAILURE catches a list that passes the
    // row over silently; the catch fixes the general message shown for it.
    reply = Json::parse(R"([{"id": "l1", "contact_id": 5}])");
    try {
        await(repository.leads());
        ADD_FAILURE() << "a mistyped row fails the list";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), "Something went wrong. Please try again.");
    }
}

// The server answers at most 1,000 rows a read: the batches are read on, in pages cut by a total order.
TEST_F(LeadRepositoryRequests, BatchesAreReadPastTheRowCap) {
    transport->handler = [](const supabase::HttpRequest& request) {
        const QUrlQuery query(request.url);
        // The first request may carry no offset: the missing item reads as an empty string and
        // toInt gives 0. Offset 0 yields rows 0 to 999, offset 1000 yields 1000 to 1002, so two
        // requests make 1,003 rows.
        const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
        Json rows = Json::array();
        for (int n = offset; n < std::min(offset + 1000, 1003); ++n) {
            rows.push_back(Json{{"id", "b" + std::to_string(n)}, {"name", "Batch " + std::to_string(n)}});
        }
        return jsonReply(200, rows);
    };
    const std::vector<LeadBatch> batches = await(repository.batches());
    ASSERT_EQ(batches.size(), 1003u);
    EXPECT_EQ(batches.back().id, QStringLiteral("b1002"));
    ASSERT_EQ(transport->requests.size(), 2u);
    const QString second = decodedQuery(transport->requests.back());
    // The id breaks ties between equal creation times; without it a row could move between two
    // reads and be repeated or skipped.
    EXPECT_TRUE(second.contains(QLatin1String("order=created_at.desc.nullslast,id.desc.nullslast"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QLatin1String("offset=1000"))) << second.toStdString();
}

TEST_F(LeadRepositoryRequests, UpdateWritesOnlyTheValuesGiven) {
    // The zone is 3,600 seconds ahead of UTC, so 15:04:05.678 must be sent as 14:04:05.678Z,
    // milliseconds kept.
    const QDateTime callback(QDate(2030, 1, 2), QTime(15, 4, 5, 678), QTimeZone(3600));
    const struct {
        LeadRepository::LeadChanges changes;
        const char* body;  // nullptr: no request at all
    } cases[] = {
        {{.notes = QString()}, R"({"notes":""})"},
        {{.callbackAt = callback}, R"({"callback_at":"2030-01-02T14:04:05.678Z"})"},
        {{.callStatus = LeadCallStatus::noAnswer, .notes = QStringLiteral("x")}, R"({"call_status":"no_answer","notes":"x"})"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the checks below count the requests of this update alone.
        transport->requests.clear();
        await(repository.updateLead(QStringLiteral("l1"), c.changes));
        if (c.body == nullptr) {
            EXPECT_TRUE(transport->requests.empty());
            continue;
        }
        ASSERT_EQ(transport->requests.size(), 1U);
        const auto& request = transport->requests.back();
        EXPECT_EQ(request.method, "PATCH");
        EXPECT_EQ(decodedQuery(request), "id=eq.l1");
        EXPECT_EQ(request.body.toStdString(), c.body);
    }
}

TEST_F(LeadRepositoryRequests, BatchNameForContactIsATrimmedTextOrNone) {
    const struct {
        Json answer;
        std::optional<QString> name;
    } cases[] = {
        {" Spring Expo  ", QStringLiteral("Spring Expo")},
        {"   ", std::nullopt},
        {5, std::nullopt},
        {nullptr, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        // Set before the call, because the handler reads it during the request. An answer that is
        // not text must give no name instead of an error.
        reply = c.answer;
        EXPECT_EQ(await(repository.batchNameForContact(QStringLiteral("c1"))), c.name) << c.answer.dump();
    }
    EXPECT_TRUE(transport->requests.back().url.path().endsWith(QLatin1String("/rpc/lead_source_for_contact")));
    EXPECT_EQ(transport->requests.back().body, R"({"p_contact_id":"c1"})");
}

}  // namespace
}  // namespace zelmo
