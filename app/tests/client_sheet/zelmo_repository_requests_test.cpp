/*
 * Checks the HTTP requests ZelmoRepository sends and how it reads the replies, with no server
 * involved. A fake transport records the requests and answers them from a map of replies keyed by
 * table, and an unlisted table answers with an empty list. A test sets its replies, awaits a
 * repository call, then inspects the result and the recorded method, query parameters and body.
 * Since the transport keeps its requests for the whole test, checks look at the latest one or
 * count those sent to one path.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "features/client_sheet/data/zelmo_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <algorithm>

namespace zelmo {
namespace {

using supabase::HttpRequest;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

// The text shown when a reply arrives but a row in it cannot be read.
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// The value of query parameter `key` as the server reads it; "<none>" when absent.
QString param(const HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    // Fully decoding the value lets the tests write quotes, commas and brackets plainly. The
    // marker keeps an absent parameter apart from one sent empty.
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<none>");
}

// Use it just on requests that carry a body, since parsing an empty text throws.
Json bodyOf(const HttpRequest& request) { return Json::parse(request.body.toStdString()); }

// Holds the two ids ZelmoRow::fromMap insists on and leaves the rest to its defaults.
Json clientRow(const QString& id, const QString& dayId = QStringLiteral("d1")) {
    return {{"id", id.toStdString()}, {"day_id", dayId.toStdString()}};
}

// A row as loaded, with extra data, highlights and the stamp of its last change.
ZelmoRow loadedRow() {
    // Two extra keys and two highlights, so a test that changes one can check that the other is
    // sent along unchanged. The stamp has microseconds because the guard must send it back digit
    // for digit.
    return ZelmoRow::fromMap({{"id", "r1"},
                              {"day_id", "d1"},
                              {"extra_data", {{"gift2", "mug"}, {"pet", "cat"}}},
                              {"cell_highlights", {{"zip", "red"}, {"age", "green"}}},
                              {"updated_at", "2026-03-05T10:15:00.123456+00:00"}});
}

// The key and isSystem shape the request: a system column is sent under its own name, another
// inside extra_data.
ZelmoColumn column(const char* key, bool isSystem) {
    ZelmoColumn column;
    column.id = QStringLiteral("c1");
    column.key = QLatin1String(key);
    column.isSystem = isSystem;
    return column;
}

class ZelmoRepositoryRequests : public ::testing::Test {
protected:
    // The transport's handler calls back into this fixture, so replies set later in a test still
    // take effect. With token refresh off and no stored session, the client starts with nobody
    // signed in and sends no requests of its own, which keeps the recorded list exact. The
    // transport replaces the network, so the loopback address is not contacted.
    ZelmoRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(&backend) {}

    // Replies by the path's table: a function of the request, else an empty list.
    supabase::HttpResponse answer(const HttpRequest& request) {
        // Keys begin with a slash, so a path has to end in the whole table name and a longer name
        // with the same ending does not match.
        for (const auto& [suffix, reply] : replies) {
            if (request.url.path().endsWith(suffix)) {
                return reply(request);
            }
        }
        // Tables a test does not care about read as empty, so it needs to set up just the replies
        // it checks.
        return jsonReply(200, Json::array());
    }

    // Replaces an earlier reply for the same table and gives the same body whatever the method, so
    // a test that reads and writes one table in a single call needs its own function.
    void reply(const QString& table, Json body, int status = 200) {
        replies[QStringLiteral("/") + table] = [body = std::move(body), status](const HttpRequest&) {
            return jsonReply(status, body);
        };
    }

    // `total` rows of the table served a page at a time, as the server does past its cap of 1,000.
    void serveRows(const QString& table, int total, std::function<Json(int)> make) {
        // A missing offset counts as 0 and the limit is cut to 1,000 even when more is asked for.
        // With 2,345 rows, offset 2000 gives rows 2000 to 2344, a short page of 345; an offset
        // past the end gives an empty page.
        replies[QStringLiteral("/") + table] = [total, make](const HttpRequest& request) {
            const int offset = param(request, "offset") == "<none>" ? 0 : param(request, "offset").toInt();
            const int limit = std::min(1000, param(request, "limit") == "<none>" ? 1000 : param(request, "limit").toInt());
            Json page = Json::array();
            for (int i = offset; i < std::min(total, offset + limit); ++i) {
                page.push_back(make(i));
            }
            return jsonReply(200, page);
        };
    }

    // Declared before the transport, whose handler reads it, so it is built first and destroyed
    // last. The repository comes last because it holds a pointer to backend.
    std::map<QString, std::function<supabase::HttpResponse(const HttpRequest&)>> replies;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    ZelmoRepository repository;
};

TEST(ZelmoSearch, SearchesLookForTheTextItselfWithCommasAsSpaces) {
    const QStringList columns = {"first_name", "last_name"};
    // No text, empty text and mere whitespace give no filter at all, not one that matches nothing.
    for (const std::optional<QString>& blank : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>(" \t ")}) {
        EXPECT_FALSE(ZelmoRepository::searchFilter(blank, columns));
    }
    // The text is trimmed and a comma becomes a space, so "Lovelace, Ada" keeps two spaces in the
    // middle. The wildcards % and _ get a backslash to stand for themselves, and that backslash is
    // doubled because the value sits in quotes. The quotes also keep brackets as plain text, so
    // "a),or(id.neq.0" stays one search value and does not close the list.
    const struct {
        const char* text;
        const char* orFilter;
    } cases[] = {
        {"  Lovelace, Ada ", R"((first_name.ilike."*Lovelace  Ada*",last_name.ilike."*Lovelace  Ada*"))"},
        {"50%_off", R"((first_name.ilike."*50\\%\\_off*",last_name.ilike."*50\\%\\_off*"))"},
        {"a),or(id.neq.0", R"((first_name.ilike."*a) or(id.neq.0*",last_name.ilike."*a) or(id.neq.0*"))"},
    };
    for (const auto& c : cases) {
        const auto filter = ZelmoRepository::searchFilter(QString::fromUtf8(c.text), columns);
        // Stops the test on an empty result, since the next line dereferences it.
        ASSERT_TRUE(filter) << c.text;
        EXPECT_EQ(filter->toParam(), std::pair(QStringLiteral("or"), QString::fromUtf8(c.orFilter))) << c.text;
    }
}

TEST(ZelmoSearch, IsoDateIsTheLocalCalendarDate) {
    EXPECT_EQ(ZelmoRepository::_isoDate(QDateTime(QDate(2026, 3, 5), QTime(15, 30))), "2026-03-05");
    // Years are padded to four digits, as an ISO date needs; 987 becomes 0987.
    EXPECT_EQ(ZelmoRepository::_isoDate(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "0987-01-02");
}

TEST_F(ZelmoRepositoryRequests, ADaysRowsAreReadWholePastTheCapWithTheDaySearch) {
    serveRows(QStringLiteral("zelmo_clients"), 2345, [](int i) { return clientRow(QStringLiteral("r%1").arg(i)); });
    const std::vector<ZelmoRow> rows = await(repository.rows(QStringLiteral("d1"), QStringLiteral(" Smith, J ")));
    EXPECT_EQ(rows.size(), 2345u);
    EXPECT_EQ(rows.back().id, "r2344");

    const auto sent = transport->sentTo("/rest/v1/zelmo_clients");
    // Pages of 1,000, 1,000 and 345 rows. The short third page ends the reading, so no fourth
    // request is sent.
    ASSERT_EQ(sent.size(), 3u);
    const HttpRequest first = sent.front();
    EXPECT_EQ(param(first, "day_id"), "eq.d1");
    EXPECT_EQ(param(first, "or"), R"((first_name.ilike."*Smith  J*",last_name.ilike."*Smith  J*",)"
                                  R"(primary_number.ilike."*Smith  J*",email.ilike."*Smith  J*",)"
                                  R"(status.ilike."*Smith  J*",note_a.ilike."*Smith  J*"))");
    // The id comes last to settle ties. Without a fixed order among equal rows, one could appear
    // on two pages or on none.
    EXPECT_EQ(param(first, "order"), "sort_order.desc.nullslast,created_at.desc.nullslast,id.desc.nullslast");
    // The constant contains spaces that are not sent, so they are removed before comparing.
    EXPECT_EQ(param(first, "select"), QString::fromLatin1(ZelmoRepository::kRowSelect).remove(QLatin1Char(' ')));

    // A blank search reads the whole day: the or parameter is left out, not sent empty.
    await(repository.rows(QStringLiteral("d1"), QStringLiteral("   ")));
    EXPECT_EQ(param(transport->sentTo("/rest/v1/zelmo_clients").back(), "or"), "<none>");
}

TEST_F(ZelmoRepositoryRequests, SearchAllSkipsBlankTextsAndLooksAtBothNumbers) {
    EXPECT_TRUE(await(repository.searchAll(QStringLiteral("  "))).empty());
    // The blank text is caught before a request is made; otherwise a search without a filter would
    // load the whole table.
    EXPECT_TRUE(transport->requests.empty());

    reply(QStringLiteral("zelmo_clients"), Json::array({clientRow("r1"), clientRow("r2", "d2")}));
    EXPECT_EQ(await(repository.searchAll(QStringLiteral("555"))).size(), 2u);
    const HttpRequest sent = transport->sentTo("/rest/v1/zelmo_clients").back();
    // This search includes the secondary number, which the search within a day does not, and
    // leaves out status and note_a, which that one has.
    EXPECT_EQ(param(sent, "or"), R"((first_name.ilike."*555*",last_name.ilike."*555*",primary_number.ilike."*555*",)"
                                 R"(secondary_number.ilike."*555*",email.ilike."*555*"))");
    EXPECT_EQ(param(sent, "order"), "updated_at.desc.nullslast,id.desc.nullslast");
    EXPECT_EQ(param(sent, "limit"), "1000") << "every match, a page at a time";
}

TEST_F(ZelmoRepositoryRequests, DaysCountTheirRowsPastTheCap) {
    // The days table has no reply set, so it answers with an empty list and there is nothing to
    // count.
    EXPECT_TRUE(await(repository.days(QStringLiteral("m-empty"))).empty());
    EXPECT_EQ(transport->requests.size(), 1u) << "no days, no count";

    reply(QStringLiteral("zelmo_days"), Json::array({{{"id", "d3"}, {"month_id", "m1"}, {"day_date", "2026-03-07"}},
                                                     {{"id", "d2"}, {"month_id", "m1"}, {"day_date", "2026-03-06"}},
                                                     {{"id", "d1"}, {"month_id", "m1"}, {"day_date", "2026-03-05"}}}));
    // 1,500 rows on d1 (past the cap), 7 on d3, none on d2: each day counted exactly by the server.
    const std::map<QString, int> counts = {{"eq.d1", 1500}, {"eq.d3", 7}};
    replies[QStringLiteral("/zelmo_clients")] = [counts](const HttpRequest& request) {
        const auto found = counts.find(param(request, "day_id"));
        const int total = found == counts.end() ? 0 : found->second;
        return jsonReply(200, Json::array(), {{"Content-Range", QStringLiteral("*/%1").arg(total).toUtf8()}});
    };
    const std::vector<ZelmoDay> days = await(repository.days(QStringLiteral("m1")));
    ASSERT_EQ(days.size(), 3u);
    // Counts follow the order of the days as read, d3, d2, d1, and a day with no rows gets 0.
    EXPECT_EQ((std::vector<int>{days[0].rowCount, days[1].rowCount, days[2].rowCount}), (std::vector<int>{7, 0, 1500}));
    EXPECT_EQ(param(transport->sentTo("/rest/v1/zelmo_days").back(), "order"), "day_date.desc.nullslast");
    const auto counted = transport->sentTo("/rest/v1/zelmo_clients");
    // One count request for each of the three days. HEAD returns headers without rows, and the
    // Prefer header asks the server for an exact total.
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(counted.front().method, "HEAD");
    EXPECT_TRUE(std::ranges::any_of(counted.front().headers, [](const auto& header) {
        return header.first == "Prefer" && header.second.contains("count=exact");
    }));
}

TEST_F(ZelmoRepositoryRequests, ADayIsPlacedInItsMonthAndYear) {
    // The year id arrives nested in the embedded month, so one request answers both parts of the
    // place.
    reply(QStringLiteral("zelmo_days"), Json::array({Json{{"month_id", "m1"}, {"month", Json{{"year_id", "y1"}}}}}));
    EXPECT_EQ(await(repository.dayPlace(QStringLiteral("d1"))),
              (ZelmoRepository::DayPlace{.yearId = QStringLiteral("y1"), .monthId = QStringLiteral("m1")}));
    EXPECT_EQ(param(transport->requests.back(), QStringLiteral("id")), QStringLiteral("eq.d1"));
    EXPECT_EQ(param(transport->requests.back(), QStringLiteral("select")), QStringLiteral("month_id,month:zelmo_months(year_id)"));

    reply(QStringLiteral("zelmo_days"), Json::array());
    // An id that matches no day gives an empty result, not a failure.
    EXPECT_EQ(await(repository.dayPlace(QStringLiteral("gone"))), std::nullopt);
}

TEST_F(ZelmoRepositoryRequests, CreatesStoreWhatTheSheetExpects) {
    // A create is answered with one object, not a list, as the server does when a single row is
    // asked for.
    reply(QStringLiteral("zelmo_months"), Json{{"id", "m1"}, {"year_id", "y1"}, {"name", "MARCH"}, {"month_number", 3}});
    const ZelmoMonth march = await(repository.createMonth(QStringLiteral("y1"), QStringLiteral("  march "), 3));
    EXPECT_EQ(march.name, "MARCH");
    EXPECT_EQ(march.firstDayIn(2027), QDate(2027, 3, 1));
    // The name is trimmed and put in capitals before sending, and the sort order repeats the month
    // number, so months sort by their place in the year.
    EXPECT_EQ(bodyOf(transport->requests.back()),
              (Json{{"year_id", "y1"}, {"name", "MARCH"}, {"month_number", 3}, {"sort_order", 3}}));

    reply(QStringLiteral("zelmo_days"), Json{{"id", "d1"}, {"month_id", "m1"}, {"day_date", "2026-03-05"}});
    EXPECT_EQ(await(repository.createDay(QStringLiteral("m1"), QDateTime(QDate(2026, 3, 5), QTime(16, 45)))).rowCount, 0);
    // The time 16:45 is dropped. No label or sort order is sent, so the values of the stored day
    // have to come from the server.
    EXPECT_EQ(bodyOf(transport->requests.back()), (Json{{"month_id", "m1"}, {"day_date", "2026-03-05"}}));

    reply(QStringLiteral("zelmo_years"), Json{{"id", "y1"}, {"year", 2027}});
    EXPECT_EQ(await(repository.createYear(2027)).year, 2027);
    EXPECT_EQ(bodyOf(transport->requests.back()), (Json{{"year", 2027}, {"created_by", nullptr}})) << "nobody signed in";

    // A new row goes below the day's lowest sort order.
    replies[QStringLiteral("/zelmo_clients")] = [](const HttpRequest& request) {
        return request.method == "GET" ? jsonReply(200, Json::array({{{"sort_order", -30}}})) : jsonReply(201, clientRow("r9"));
    };
    EXPECT_EQ(await(repository.addRow(QStringLiteral("d1"), true)).id, "r9");
    // The second to last request is the read that came just before the insert.
    const HttpRequest& lowest = transport->requests[transport->requests.size() - 2];
    EXPECT_EQ(param(lowest, "day_id"), "eq.d1");
    EXPECT_EQ(param(lowest, "order"), "sort_order.asc.nullslast");
    EXPECT_EQ(param(lowest, "limit"), "1");
    // The lowest order is -30 and the new row goes 10 below it, to -40.
    EXPECT_EQ(bodyOf(transport->requests.back()), (Json{{"day_id", "d1"}, {"is_spacer", true}, {"sort_order", -40}}));
}

TEST_F(ZelmoRepositoryRequests, CellWritesSendTheirColumnsAndGuardWholeObjects) {
    // One returned row tells the repository that the write matched; an empty list would make these
    // calls fail.
    reply(QStringLiteral("zelmo_clients"), Json::array({{{"id", "r1"}}}));
    const ZelmoRow row = loadedRow();

    await(repository.updateCell(column("age", true), row, nullptr));
    HttpRequest sent = transport->requests.back();
    EXPECT_EQ(sent.method, "PATCH");
    // Clearing a cell sends an explicit null. Leaving the key out would keep the old value.
    EXPECT_EQ(bodyOf(sent), (Json{{"updated_by", nullptr}, {"age", nullptr}}));
    EXPECT_EQ(param(sent, "id"), "eq.r1");
    EXPECT_EQ(param(sent, "updated_at"), "<none>") << "one column overwrites nothing else";

    await(repository.updateCell(column("gift2", false), row, nullptr));
    sent = transport->requests.back();
    // extra_data is replaced as a whole, so "pet" is sent again beside the cleared key, which
    // stays in the object with a null value.
    EXPECT_EQ(bodyOf(sent), (Json{{"updated_by", nullptr}, {"extra_data", {{"gift2", nullptr}, {"pet", "cat"}}}}));
    // The stamp goes into the filter, so the write matches no row if someone changed it after it
    // was loaded. It is the stored text, since a parsed time would lose the microseconds.
    EXPECT_EQ(param(sent, "updated_at"), "eq.2026-03-05T10:15:00.123456+00:00");

    await(repository.setCellHighlight(std::nullopt, QStringLiteral("zip"), row));
    // Clearing a highlight removes its key, whereas clearing an extra value keeps the key with
    // null.
    EXPECT_EQ(bodyOf(transport->requests.back())["cell_highlights"], (Json{{"age", "green"}}));
    await(repository.setCellHighlight(QStringLiteral("blue"), QStringLiteral("email"), row));
    sent = transport->requests.back();
    EXPECT_EQ(bodyOf(sent)["cell_highlights"], (Json{{"age", "green"}, {"email", "blue"}, {"zip", "red"}}));
    EXPECT_EQ(param(sent, "updated_at"), "eq.2026-03-05T10:15:00.123456+00:00");

    ZelmoRow neverStamped = row;
    neverStamped.updatedAtText.reset();
    await(repository.setCellHighlight(QStringLiteral("blue"), QStringLiteral("email"), neverStamped));
    // In SQL a comparison with null is not true, so an eq filter could not match a row without a
    // stamp; is.null is sent for it.
    EXPECT_EQ(param(transport->requests.back(), "updated_at"), "is.null");

    await(repository.setRowColor(QStringLiteral("r1"), QStringLiteral("green")));
    // The colour is a single column, so the write takes just the row's id and carries no loaded
    // copy to guard.
    EXPECT_EQ(bodyOf(transport->requests.back()), (Json{{"row_color", "green"}, {"updated_by", nullptr}}));
}

TEST_F(ZelmoRepositoryRequests, AWriteThatMatchesNoRowFails) {
    // The server reports success with an empty list when a filter matches nothing, so the
    // repository has to turn that into a failure itself.
    reply(QStringLiteral("zelmo_clients"), Json::array());
    const QString changed = QString::fromLatin1(ZelmoRepository::kRowChangedMessage);
    EXPECT_EQ(failureOf(repository.updateCell(column("gift2", false), loadedRow(), "x")), changed);
    EXPECT_EQ(failureOf(repository.setCellHighlight(QStringLiteral("red"), QStringLiteral("zip"), loadedRow())), changed);
    // This write has no stamp in its filter, so an empty reply here means the row itself is gone.
    EXPECT_EQ(failureOf(repository.updateCell(column("age", true), loadedRow(), 3)), changed);
    EXPECT_EQ(failureOf(repository.setRowColor(QStringLiteral("gone"), QStringLiteral("red"))), changed);
    // failureOf gives the message, so the exception is caught here to check its code. ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        await(repository.setRowColor(QStringLiteral("gone"), QStringLiteral("red")));
        ADD_FAILURE() << "no failure";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.code(), QString::fromLatin1(ZelmoRepository::kRowChangedCode));
    }
}

// A selection is coloured in one write; rows no longer there are named back, not a failure.
TEST_F(ZelmoRepositoryRequests, ColouringASelectionSkipsRowsThatAreGone) {
    // The ids come back in another order than they were asked for, so the result must be worked
    // out by id and not by position; r2 is the one left over.
    reply(QStringLiteral("zelmo_clients"), Json::array({{{"id", "r3"}}, {{"id", "r1"}}}));
    EXPECT_EQ(await(repository.setRowsColor({QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}, QStringLiteral("blue"))),
              QStringList{QStringLiteral("r2")});
    ASSERT_EQ(transport->requests.size(), 1u);
    const HttpRequest sent = transport->requests.back();
    EXPECT_EQ(sent.method, "PATCH");
    EXPECT_EQ(param(sent, "id"), R"(in.("r1","r2","r3"))");
    EXPECT_EQ(param(sent, "select"), "id");
    EXPECT_EQ(bodyOf(sent), (Json{{"row_color", "blue"}, {"updated_by", nullptr}}));

    // Emptied so that the next check sees whether the empty selection sent anything.
    transport->requests.clear();
    EXPECT_TRUE(await(repository.setRowsColor({}, QStringLiteral("blue"))).isEmpty());
    EXPECT_TRUE(transport->requests.empty());
    reply(QStringLiteral("zelmo_clients"), Json{{"code", "42501"}, {"message", "refused"}}, 403);
    // A refusal by the server is a failure of the whole call; r1 is not reported as a row that is
    // gone.
    EXPECT_FALSE(failureOf(repository.setRowsColor({QStringLiteral("r1")}, QStringLiteral("blue"))).isEmpty());
}

TEST_F(ZelmoRepositoryRequests, FailuresAndUnreadableRowsAreAppFailures) {
    // The second year is text, which the record refuses, so the whole read fails even though the
    // first row is fine.
    reply(QStringLiteral("zelmo_years"), Json::array({{{"id", "y1"}, {"year", 2026}}, {{"id", "y2"}, {"year", "2025"}}}));
    EXPECT_EQ(failureOf(repository.years()), kGeneric) << "no partial list";
    reply(QStringLiteral("zelmo_column_defs"), Json{{"code", "XX000"}, {"message", "boom"}}, 500);
    EXPECT_FALSE(failureOf(repository.columns()).isEmpty());
    // The rows table falls back to a plain empty list without a Content-Range header. The count is
    // then unknown, and that has to fail instead of showing 0.
    reply(QStringLiteral("zelmo_days"), Json::array({{{"id", "d1"}, {"month_id", "m1"}}}));
    EXPECT_FALSE(failureOf(repository.days(QStringLiteral("m1"))).isEmpty()) << "a count the server did not give";
    transport->handler = nullptr;  // the network itself fails
    EXPECT_FALSE(failureOf(repository.history(QStringLiteral("r1"))).isEmpty());
}

TEST_F(ZelmoRepositoryRequests, ReadsAskForTheirOrdersAndLimits) {
    reply(QStringLiteral("profiles"), Json::array({{{"id", "p1"}, {"full_name", "Zed"}}, {{"id", "p2"}, {"full_name", nullptr}}}));
    // A profile without a name is listed as "Unnamed", so it can still be chosen.
    EXPECT_EQ(await(repository.agents()),
              (std::vector<ZelmoRepository::Agent>{{"p1", "Zed"}, {"p2", "Unnamed"}}));
    HttpRequest sent = transport->requests.back();
    EXPECT_EQ(param(sent, "is_active"), "eq.true");
    // Names can repeat, so the id settles ties here as well.
    EXPECT_EQ(param(sent, "order"), "full_name.asc.nullslast,id.desc.nullslast");

    await(repository.history(QStringLiteral("r1")));
    sent = transport->requests.back();
    EXPECT_EQ(param(sent, "row_id"), "eq.r1");
    EXPECT_EQ(param(sent, "order"), "created_at.desc.nullslast,id.desc.nullslast");
    // History is read a page at a time like the rows, with the newest entry first.
    EXPECT_EQ(param(sent, "limit"), "1000");

    await(repository.months(QStringLiteral("y1")));
    EXPECT_EQ(param(transport->requests.back(), "order"), "sort_order.desc.nullslast,name.desc.nullslast");
    await(repository.columns());
    // Hidden columns are left out by the server's filter, so they do not reach the sheet.
    EXPECT_EQ(param(transport->requests.back(), "is_visible"), "eq.true");

    reply(QStringLiteral("zelmo_clients"), Json::array());
    // A row that is not found is an empty result, which lets a caller tell a deleted row from a
    // failed read.
    EXPECT_EQ(await(repository.row(QStringLiteral("r1"))), std::nullopt);
    reply(QStringLiteral("zelmo_clients"), Json::array({clientRow("r1")}));
    EXPECT_EQ(await(repository.row(QStringLiteral("r1")))->id, "r1");

    await(repository.deleteRows({"r1", "r2"}));
    sent = transport->requests.back();
    EXPECT_EQ(sent.method, "DELETE");
    // Both ids go into one filter, so the selection is deleted in a single request.
    EXPECT_EQ(param(sent, "id"), R"(in.("r1","r2"))");
}

}  // namespace
}  // namespace zelmo
