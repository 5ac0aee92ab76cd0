/*
 * Follows queries from the builder to the HTTP request and back from the reply to a value or an
 * exception. The first tests inspect request() without sending anything, and the next ones let a
 * fake transport answer so that row counts and error bodies can be checked. RejectedTokenTest goes
 * through a whole SupabaseClient with a stored session to cover the refresh and retry after a 401.
 * The last test uses the real network transport.
 */
#include "fake_transport.h"
#include "testing/await.h"

#include "supabase/errors.h"
#include "supabase/memory_session_store.h"
#include "supabase/network_transport.h"
#include "supabase/supabase_client.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using test::FakeTransport;
using test::jsonReply;

constexpr auto kUrl = "https://project.example";
constexpr auto kKey = "sb_publishable_0123456789abcdefghijklmnopqrstu";

// Gives each test its own transport and an executor bound to it. The transport has no handler at
// first, so a test that sends a request must set one.
class QueryBuilderTest : public ::testing::Test {
protected:
    // Has to be declared before the executor, which is initialised from it.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    RequestExecutor executor{transport, QUrl(kUrl), kKey};
};

TEST_F(QueryBuilderTest, ReadRequestCarriesSelectFiltersOrderAndLimit) {
    QueryBuilder query(executor, "call_logs");
    query.select("id, direction, agent:profiles!call_logs_user_id_fkey(full_name)")
        .eq("user_id", "5b1e")
        .gte("started_at", "2025-03-01T00:00:00+02:00")
        .orWhere({Filter::ilike("from_number", "*+1 (415)*"), Filter::ilike("to_number", "*+1 (415)*")})
        .order("started_at")
        .limit(300);
    // Builds the request without sending it. The whitespace in the select list is gone by now, and
    // order() without options means descending with nulls last.
    const HttpRequest request = query.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url.path(), "/rest/v1/call_logs");
    EXPECT_EQ(test::decodedQuery(request),
              "select=id,direction,agent:profiles!call_logs_user_id_fkey(full_name)&user_id=eq.5b1e"
              "&started_at=gte.2025-03-01T00:00:00+02:00"
              "&or=(from_number.ilike.\"*+1 (415)*\",to_number.ilike.\"*+1 (415)*\")"
              "&order=started_at.desc.nullslast&limit=300");
    // '+' must never reach the server raw (it would read as a space).
    EXPECT_FALSE(request.url.toEncoded().contains('+'));

    QueryBuilder page(executor, "bookings");
    // Both ends of the range count, so 20 to 29 gives limit 29 - 20 + 1 = 10 and offset 20. With
    // no select() call a read asks for all columns.
    page.order("created_at", Order{true, true}).range(20, 29);
    EXPECT_EQ(test::decodedQuery(page.request()), "select=*&order=created_at.asc.nullsfirst&limit=10&offset=20");
}

TEST_F(QueryBuilderTest, WritesSetMethodPreferAndConflictTarget) {
    // Here query is the builder and query_ the decoded query string it must produce. A write asks
    // for return=minimal unless select() was called, and an upsert puts its merge rule in front.
    // The rows {a:1} and {b:2} have different keys, so the columns parameter lists both.
    const struct {
        const char* name;
        QueryBuilder query;
        QByteArray method;
        QString query_;
        QByteArray prefer;
    } cases[] = {
        {"insert returning", QueryBuilder(executor, "bookings").insert({{"customer_name", "Ann"}}).select("id"), "POST",
         "select=id", "return=representation"},
        {"update minimal", QueryBuilder(executor, "profiles").update({{"full_name", "Ann"}}).eq("id", "u1"), "PATCH",
         "id=eq.u1", "return=minimal"},
        {"upsert on conflict", QueryBuilder(executor, "feature_permissions")
                                   .upsert({{"role", "agent"}, {"route_path", "/x"}}, {{"role", "route_path"}}),
         "POST", "on_conflict=role,route_path", "resolution=merge-duplicates,return=minimal"},
        {"delete", QueryBuilder(executor, "bookings").remove().in("id", {"a", "b"}), "DELETE", "id=in.(\"a\",\"b\")",
         "return=minimal"},
        {"non-uniform rows name their columns", QueryBuilder(executor, "t").insert(Json::array({{{"a", 1}}, {{"b", 2}}})),
         "POST", "columns=\"a\",\"b\"", "return=minimal"},
    };
    for (const auto& c : cases) {
        const HttpRequest request = c.query.request();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(test::decodedQuery(request), c.query_) << c.name;
        EXPECT_EQ(test::headerOf(request, "Prefer"), c.prefer) << c.name;
    }
}

TEST_F(QueryBuilderTest, SingleAndMaybeSingleCardinality) {
    Json rows = Json::array();
    // Captures rows by reference, so changing the array below changes the next reply.
    transport->handler = [&](const HttpRequest&) { return jsonReply(200, rows); };
    QueryBuilder query(executor, "profiles");
    query.eq("id", "u1");

    // No rows means null and one row means that object, so callers can tell an absent row from an
    // error.
    EXPECT_TRUE(await(query.maybeSingle()).is_null());
    rows = Json::array({{{"id", "u1"}}});
    EXPECT_EQ(await(query.maybeSingle()), Json({{"id", "u1"}}));
    rows.push_back({{"id", "u2"}});
    try {
        await(query.maybeSingle());
        FAIL() << "two rows must not pass as one";
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "PGRST116");
        EXPECT_EQ(e.details(), "The result contains 2 rows");
        // The fake answered 200, so the 406 and the error code come from the client's own row
        // count, not from the server.
        EXPECT_EQ(e.httpStatus(), 406);
    }
    // single() asks the server for a bare object.
    await(query.single());
    // The fake ignores this header and still sends two rows, so the check covers what was asked
    // for, not the shape of the answer.
    EXPECT_EQ(test::headerOf(transport->requests.back(), "Accept"), "application/vnd.pgrst.object+json");
}

TEST_F(QueryBuilderTest, ErrorBodiesBecomePostgrestErrors) {
    // A JSON error body fills the exception field by field, and its null hint must become an empty
    // optional instead of a text.
    transport->handler = [](const HttpRequest&) {
        return jsonReply(409, {{"code", "23505"},
                               {"message", "duplicate key value violates unique constraint \"profiles_email_key\""},
                               {"details", "Key (email)=(a@b.c) already exists."},
                               {"hint", nullptr}});
    };
    try {
        await(QueryBuilder(executor, "profiles").insert({{"email", "a@b.c"}}).execute());
        FAIL();
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "23505");
        EXPECT_TRUE(e.message().contains("profiles_email_key"));
        EXPECT_EQ(e.details(), "Key (email)=(a@b.c) already exists.");
        EXPECT_FALSE(e.hint().has_value());
        EXPECT_EQ(e.httpStatus(), 409);
    }
    // A body that is not JSON, as a gateway may send, becomes the message as it stands, and the
    // code stays empty.
    transport->handler = [](const HttpRequest&) {
        HttpResponse response;
        response.status = 502;
        response.body = "Bad Gateway";
        return response;
    };
    try {
        await(QueryBuilder(executor, "profiles").execute());
        FAIL();
    } catch (const PostgrestError& e) {
        EXPECT_FALSE(e.code().has_value());
        EXPECT_EQ(e.message(), "Bad Gateway");
        EXPECT_EQ(e.httpStatus(), 502);
    }
}

// Builds a session in the form used both for the store and for the token endpoint's reply. The
// caller sets expires_at in epoch seconds, while expires_in is fixed at 3600.
Json sessionJson(const QString& access, const QString& refresh, qint64 expiresAt) {
    return {{"access_token", access.toStdString()}, {"token_type", "bearer"}, {"expires_in", 3600},
            {"expires_at", expiresAt}, {"refresh_token", refresh.toStdString()}, {"user", {{"id", "user-1"}}}};
}

// A request rejected because of its token leads to one refresh and one retry. In the first row,
// call 1 gets a 401, the token endpoint hands out new-access and call 2 succeeds: two REST calls,
// one refresh. Code 42501 has the same status but concerns permissions, so it ends after one call
// with no refresh.
TEST(RejectedTokenTest, RefreshesOnceAndRetriesOnlyForJwtErrors) {
    const struct {
        const char* name;
        int status;
        const char* code;
        bool secondAttemptSucceeds;
        int expectedRestCalls;
        int expectedRefreshCalls;
    } cases[] = {
        {"expired token recovers", 401, "PGRST301", true, 2, 1},
        {"newer servers' expiry code", 401, "PGRST303", true, 2, 1},
        {"still rejected after refresh: no loop", 401, "PGRST301", false, 2, 1},
        {"permission denied is not a token problem", 401, "42501", true, 1, 0},
    };
    for (const auto& c : cases) {
        ManualClock clock;
        // The stored token is good for another hour by this clock, so a refresh seen below stems
        // from the 401 and not from expiry.
        const qint64 expiresAt = clock.now().toSecsSinceEpoch() + 3600;
        auto store = std::make_shared<MemorySessionStore>(
            QByteArray::fromStdString(sessionJson("old-access", "refresh-1", expiresAt).dump()));
        auto transport = std::make_shared<FakeTransport>();
        int restCalls = 0;
        transport->handler = [&](const HttpRequest& request) {
            // One handler plays both the auth and the REST endpoint. Token requests return before
            // the counter, so restCalls leaves them out.
            if (request.url.path() == "/auth/v1/token") {
                return jsonReply(200, sessionJson("new-access", "refresh-2", expiresAt + 60));
            }
            ++restCalls;
            // The first REST call fails in every row, and later ones fail too when the row says
            // so. The third row would therefore keep counting if the client retried without end.
            if (restCalls == 1 || !c.secondAttemptSucceeds) {
                return jsonReply(c.status, {{"code", c.code}, {"message", "JWT expired"}, {"details", nullptr}, {"hint", nullptr}});
            }
            return jsonReply(200, Json::array());
        };
        // The client gets a pointer to the clock, which is declared earlier in the loop body and
        // so outlives it.
        SupabaseClient client(QUrl(kUrl), kKey, {false, store, &clock, transport});
        bool threw = false;
        try {
            await(client.from("profiles").execute());
        } catch (const PostgrestError&) {
            threw = true;
        }
        // An error must reach the caller if the retry fails too, or if there is no retry. The
        // second part is needed for the 42501 row, whose second attempt would succeed but is never
        // made.
        EXPECT_EQ(threw, !c.secondAttemptSucceeds || c.expectedRefreshCalls == 0) << c.name;
        EXPECT_EQ(restCalls, c.expectedRestCalls) << c.name;
        EXPECT_EQ(static_cast<int>(transport->sentTo("/auth/v1/token").size()), c.expectedRefreshCalls) << c.name;
        if (c.expectedRestCalls == 2) {
            // Two calls alone do not prove a useful retry, so the last one must also carry the
            // refreshed token.
            EXPECT_EQ(test::headerOf(transport->sentTo("/rest/v1/profiles").back(), "Authorization"), "Bearer new-access")
                << c.name;
        }
    }
}

// Goes through a real socket and relies on nothing listening on port 9 of the local machine. The
// refusal must surface as NetworkError, not as a PostgrestError, since no server replied.
TEST(NetworkTransportTest, RefusedConnectionIsANetworkError) {
    auto transport = std::make_shared<NetworkTransport>(Clock::system());
    RequestExecutor executor(transport, QUrl("http://127.0.0.1:9"), kKey);
    EXPECT_THROW(await(QueryBuilder(executor, "profiles").execute()), NetworkError);
}

}  // namespace
}  // namespace zelmo::supabase
