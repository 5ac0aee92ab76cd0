/*
 * Sends paged, counted and array-filtered requests over HTTP to a table made for the suite, and
 * checks status, Content-Range and rows. Suite setup creates and fills the table before it starts
 * the one gateway that the tests share. The tests send only GET and HEAD, so none depends on what
 * another left behind. Ids divide the rows: those up to 2500 serve paging and counting, those
 * above 10000 hold the awkward array elements. Without a configured backend no gateway is made and
 * the tests are skipped.
 */
#include "backend_client.h"
#include "fixture_gateway.h"

#include "supabase/filter.h"
#include "supabase/url_query.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;
using zelmo::supabase::Filter;
using zelmo::supabase::FilterValue;

namespace {

// 2,500 plain rows (ids 1..2500, tags t0..t2 and u0..u4) and a few rows whose tags hold the
// characters the array syntax treats as structure, on a gateway that knows the table.
class RestPagingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves `gateway` null; SetUp skips the tests in that case, so nothing uses it.
        if (!BackendClient::configured()) {
            return;
        }
        BackendClient owner;
        // The drop comes first because a run that broke off may have left the table. Tags follow
        // from the id: 2500 = 3 * 833 + 1, so `t1` is held by 834 rows and `t0` and `t2` by 833
        // each, which the HEAD count below relies on.
        owner.sql(QStringLiteral(
            "set client_min_messages = warning; drop table if exists public.rest_paging_items;"
            "create table public.rest_paging_items (id integer primary key, tags text[] not null default '{}');"
            "grant select on public.rest_paging_items to anon;"
            "insert into public.rest_paging_items select i, array['t' || i % 3, 'u' || i % 5] "
            "  from generate_series(1, 2500) i;"
            "insert into public.rest_paging_items values (10001, array['a,b', 'two words']), "
            "  (10002, array['say \"hi\"', 'back\\slash']), (10003, array['{brace}', ' ']), (10004, array['a', 'b'])"));
        // Comes after the SQL, so that the table and its grant exist when the gateway starts.
        gateway = std::make_unique<FixtureGateway>(owner);
    }
    static void TearDownTestSuite() {
        // The gateway goes before its table does, and before static destruction at the end of the
        // program.
        gateway.reset();
        if (BackendClient::configured()) {
            BackendClient().sql(QStringLiteral("drop table if exists public.rest_paging_items"));
        }
    }
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        // The null check stands first, so `running()` is not called on a gateway that was never
        // made.
        ASSERT_TRUE(gateway && gateway->running()) << "fixture gateway did not start";
    }

    // Passes `query` on as it is, so callers percent-encode the values that need it.
    static zelmo::backend_tests::Reply get(const QString& query, const BackendClient::Headers& headers = {},
                                           const QByteArray& method = "GET") {
        return gateway->client.send(method, QStringLiteral("/rest/v1/rest_paging_items?") + query, {}, headers);
    }
    // Keeps the order of the reply; the query has to select `id`, or there is nothing to read.
    static QList<int> ids(const zelmo::backend_tests::Reply& reply) {
        QList<int> result;
        for (const Json& row : reply.json()) {
            result << row["id"].get<int>();
        }
        return result;
    }

    static inline std::unique_ptr<FixtureGateway> gateway;
};

// A page that holds fewer rows than the counted total is a 206; a full result, or one whose total
// was not asked for, is a 200. The whole table counts 2504: the 2500 plain rows and the four
// awkward ones.
TEST_F(RestPagingTest, ExactCountsFillContentRangeAndStatus) {
    const BackendClient::Headers exact{{"Prefer", "count=exact"}};
    const struct {
        const char* name;
        QString query;
        BackendClient::Headers headers;
        QByteArray method;
        int status;
        // Zero-based first and last row, then the total: `0-24/2504` is the first 25 rows. `*`
        // replaces the span when no row is returned, and the total when no count was asked for.
        QByteArray contentRange;
        qsizetype rows;
    } cases[] = {
        {"all rows fit", QStringLiteral("select=id&id=lte.3"), exact, "GET", 200, "0-2/3", 3},
        {"a page of many", QStringLiteral("select=id&order=id&limit=25"), exact, "GET", 206, "0-24/2504", 25},
        {"the row cap makes a page", QStringLiteral("select=id&id=lte.2500"), exact, "GET", 206, "0-999/2500", 1000},
        {"nothing matches", QStringLiteral("select=id&id=gt.99999"), exact, "GET", 200, "*/0", 0},
        {"no count asked", QStringLiteral("select=id&order=id&limit=2"), {}, "GET", 200, "0-1/*", 2},
        {"head counts without rows", QStringLiteral("select=id&tags=cs.{t1}"), exact, "HEAD", 200, "0-833/834", 0},
        {"head of nothing", QStringLiteral("id=lt.0"), exact, "HEAD", 200, "*/0", 0},
        {"offset at the end", QStringLiteral("select=id&id=lte.10&offset=10"), exact, "GET", 206, "*/10", 0},
    };
    for (const auto& c : cases) {
        const auto reply = get(c.query, c.headers, c.method);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.constData();
        EXPECT_EQ(reply.headers.value("content-range"), c.contentRange) << c.name;
        // HEAD reports the span a GET would have had, here `0-833/834`, but carries no body, so
        // `rows` is not compared.
        if (c.method == "HEAD") {
            EXPECT_TRUE(reply.body.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(reply.json().size(), std::size_t(c.rows)) << c.name;
        }
    }
    // An offset equal to the total is still an empty page (206 above); one further, 11 of 10, is
    // out of range, and the error still tells the total.
    const auto past = get(QStringLiteral("select=id&id=lte.10&offset=11"), exact);
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.json()["code"], "PGRST103");
    EXPECT_EQ(past.headers.value("content-range"), "*/10");
}

TEST_F(RestPagingTest, RangeHeaderAndOffsetLimitPagePastTheRowCap) {
    // Every row of the 2,500 exactly once, in pages of 1,000 (the cap), by Range header and by offset.
    for (const bool byHeader : {true, false}) {
        QList<int> seen;
        for (int first = 0; first < 2500; first += 1000) {
            const auto reply = byHeader
                                   ? get(QStringLiteral("select=id&order=id&id=lte.2500"),
                                         {{"Range", QByteArray::number(first) + '-' + QByteArray::number(first + 999)},
                                          {"Range-Unit", "items"}, {"Prefer", "count=exact"}})
                                   : get(QStringLiteral("select=id&order=id&id=lte.2500&offset=%1&limit=1000").arg(first),
                                         {{"Prefer", "count=exact"}});
            ASSERT_EQ(reply.status, 206) << reply.body.constData();
            // The third page asks for 2000-2999 but the rows end at index 2499, so it reports
            // `2000-2499/2500`.
            const int last = std::min(first + 999, 2499);
            EXPECT_EQ(reply.headers.value("content-range"), QStringLiteral("%1-%2/2500").arg(first).arg(last).toUtf8());
            seen << ids(reply);
        }
        // Asserted before `front()` and `back()`, which must not be called on an empty list.
        ASSERT_EQ(seen.size(), 2500) << byHeader;
        EXPECT_EQ(seen.front(), 1);
        EXPECT_EQ(seen.back(), 2500);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    // Open-ended range from 2,490; a range and offset/limit overlapping in part, and not at all; an
    // inverted range.
    EXPECT_EQ(ids(get(QStringLiteral("select=id&order=id&id=lte.2500"), {{"Range", "2490-"}})).size(), 10);
    // Range covers indexes 10 to 19 and offset/limit 15 to 44; both hold 15 to 19, which are ids
    // 16 to 20 as ids start at 1.
    EXPECT_EQ(ids(get(QStringLiteral("select=id&order=id&offset=15&limit=30"), {{"Range", "10-19"}})),
              (QList<int>{16, 17, 18, 19, 20}));
    EXPECT_TRUE(ids(get(QStringLiteral("select=id&order=id&limit=3"), {{"Range", "10-19"}})).isEmpty());
    EXPECT_EQ(get(QStringLiteral("select=id"), {{"Range", "9-3"}}).status, 416);
}

TEST_F(RestPagingTest, ArrayFiltersReadQuotedElementsAsValues) {
    // The id bound keeps the plain rows out; without it the negated case would match them too. The
    // order makes the id lists comparable.
    const auto query = [](const Filter& filter) {
        return QStringLiteral("select=id&id=gt.10000&order=id&") + zelmo::supabase::encodeQuery({filter.toParam()});
    };
    const struct {
        const char* name;
        Filter filter;
        // In ascending order. For the negated case, `a` excludes 10004 and `a,b` excludes 10001,
        // which leaves 10002 and 10003.
        QList<int> expected;
    } cases[] = {
        {"comma inside an element", Filter::contains("tags", {"a,b"}), {10001}},
        {"an element is not split at its comma", Filter::contains("tags", {"a"}), {10004}},
        {"space inside", Filter::overlaps("tags", {"two words", "nothing"}), {10001}},
        {"quotes and backslash", Filter::contains("tags", {"say \"hi\"", "back\\slash"}), {10002}},
        {"braces and a blank", Filter::contains("tags", {"{brace}", " "}), {10003}},
        {"contained by", Filter::containedBy("tags", {"a", "b", "c"}), {10004}},
        {"negated", Filter::overlaps("tags", {"a", "a,b"}).negated(), {10002, 10003}},
        {"inside an or-tree", Filter::anyOf({Filter::contains("tags", {"a,b"}), Filter::contains("tags", {"{brace}"})}),
         {10001, 10003}},
    };
    for (const auto& c : cases) {
        const auto reply = get(query(c.filter));
        ASSERT_EQ(reply.status, 200) << c.name << ": " << reply.body.constData();
        EXPECT_EQ(ids(reply), c.expected) << c.name;
    }
    // A value that is not an array literal is the caller's mistake, not the server's.
    EXPECT_EQ(get(QStringLiteral("select=id&tags=cs.") + QString::fromLatin1(QUrl::toPercentEncoding("{a,\"b"))).status, 400);
    // The text after the closing brace holds a quote and a second statement; it has to be refused
    // as a bad array literal, and the read that follows shows that the table is still there.
    EXPECT_EQ(get(QStringLiteral("select=id&tags=cs.") + QString::fromLatin1(QUrl::toPercentEncoding("{x}'); drop table rest_paging_items; --"))).status, 400);
    EXPECT_EQ(ids(get(QStringLiteral("select=id&id=eq.1"))), QList<int>{1});
}

}  // namespace
