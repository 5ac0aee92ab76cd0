/*
 * Checks, without a server, how array filters are written into the query string and how row totals
 * are read from replies. A fake transport records each request and answers through a handler that
 * the test sets beforehand. Tests can thus look at both ends: the method, headers and query sent,
 * and the counts or errors made from the reply.
 */
#include "fake_transport.h"
#include "testing/await.h"

#include "supabase/errors.h"
#include "supabase/filter.h"
#include "supabase/query_builder.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;
using test::FakeTransport;
using test::jsonReply;

TEST(ArrayFilterTest, ElementsAreQuotedSoTheirSyntaxCharactersStayValues) {
    const struct {
        const char* name;
        Filter filter;
        // The expected text is the operator followed by an array literal in braces. Each element
        // is quoted, numbers too, so {1, 5} becomes {"1","5"}. An empty element stays visible as
        // "" and differs from an array with no elements, which is {}.
        QString value;
    } cases[] = {
        {"plain", Filter::contains("tags", {"vip", "callback"}), R"(cs.{"vip","callback"})"},
        {"comma, braces, space", Filter::containedBy("tags", {"a,b", "{x}", "two words"}), R"(cd.{"a,b","{x}","two words"})"},
        {"quote and backslash escaped", Filter::overlaps("tags", {"say \"hi\"", "a\\b"}), R"(ov.{"say \"hi\"","a\\b"})"},
        {"numbers", Filter::contains("days", {1, 5}), R"(cs.{"1","5"})"},
        {"empty element", Filter::overlaps("tags", {""}), R"(ov.{""})"},
        {"no elements", Filter::contains("tags", {}), "cs.{}"},
        {"negated", Filter::contains("tags", {"x"}).negated(), R"(not.cs.{"x"})"},
    };
    for (const auto& c : cases) {
        const auto [key, value] = c.filter.toParam();
        // One side is made a std::string because comparing two character pointers would compare
        // addresses and not text. Only the numbers case uses the days column.
        EXPECT_EQ(key, c.name == std::string("numbers") ? "days" : "tags") << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    // Inside an or-tree the whole literal is one quoted value, read back whole by the server.
    EXPECT_EQ(Filter::anyOf({Filter::contains("tags", {"a,b"}), Filter::eq("id", 1)}).toParam().second,
              R"((tags.cs."{\"a,b\"}",id.eq."1"))");
}

class CountTest : public ::testing::Test {
protected:
    // Has to stay above the executor, because members are initialised in the order of their
    // declaration and the executor is given this pointer.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    RequestExecutor executor{transport, QUrl("https://project.example"), "sb_publishable_key"};
};

TEST_F(CountTest, RowsWithTotalAskForAnExactCountAndReadContentRange) {
    transport->handler = [](const HttpRequest&) {
        // The header means rows 0 to 1 out of 3573. The total cannot come from the body, which has
        // only two rows.
        return jsonReply(206, Json::array({Json{{"id", 1}}, Json{{"id", 2}}}), {{"Content-Range", "0-1/3573"}});
    };
    QueryBuilder query(executor, "call_logs");
    // Both ends of the range are included, so 0 to 1 is sent as limit 2 and offset 0.
    query.select("id").eq("user_id", "u1").range(0, 1);
    const CountedRows page = await(query.executeWithCount());
    EXPECT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.total, 3573);
    const HttpRequest sent = transport->requests.back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(test::headerOf(sent, "Prefer"), "count=exact");
    EXPECT_EQ(test::decodedQuery(sent), "select=id&user_id=eq.u1&limit=2&offset=0");
    // The builder itself is unchanged: a plain execute() asks for no count.
    EXPECT_TRUE(test::headerOf(query.request(), "Prefer").isEmpty());
}

TEST_F(CountTest, HeadCountReadsTheTotalOnly) {
    const struct {
        QByteArray contentRange;
        // The total is the part after the slash. The last case is too large for 32 bits and would
        // be cut short in a plain int.
        qint64 total;
    } cases[] = {{"*/0", 0}, {"0-24/25", 25}, {"0-999/1234567890123", 1234567890123}};
    for (const auto& c : cases) {
        // Captures the loop's entry by reference, which holds because the request finishes within
        // the same pass and the next pass sets a new handler.
        transport->handler = [&](const HttpRequest&) {
            HttpResponse response;
            response.status = 200;
            // The header name is in lower case here and capitalised in the test above, so the
            // lookup has to ignore case.
            response.headers = {{"content-range", c.contentRange}};
            return response;
        };
        EXPECT_EQ(await(QueryBuilder(executor, "contacts").eq("status", "new").count()), c.total) << c.contentRange.constData();
        EXPECT_EQ(transport->requests.back().method, "HEAD");
        EXPECT_EQ(test::headerOf(transport->requests.back(), "Prefer"), "count=exact");
    }
}

TEST_F(CountTest, MissingTotalOrRefusalIsAPostgrestError) {
    transport->handler = [](const HttpRequest&) { return jsonReply(200, Json::array(), {{"Content-Range", "*/*"}}); };
    // A star after the slash means the server gave no total. That must be an error, since a result
    // of 0 would look like an empty table.
    EXPECT_THROW(await(QueryBuilder(executor, "contacts").count()), PostgrestError);
    transport->handler = [](const HttpRequest&) {
        return jsonReply(416, Json{{"code", "PGRST103"}, {"message", "Requested range not satisfiable"}, {"details", nullptr}, {"hint", nullptr}},
                         {{"Content-Range", "*/10"}});
    };
    try {
        // Rows 20 to 29 are asked for where the header tells of only 10. The caller must get the
        // server's code and status, not an empty page.
        await(QueryBuilder(executor, "contacts").range(20, 29).executeWithCount());
        FAIL() << "no error";
    } catch (const PostgrestError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("PGRST103"));
        EXPECT_EQ(error.httpStatus(), 416);
    }
}

}  // namespace
}  // namespace zelmo::supabase
