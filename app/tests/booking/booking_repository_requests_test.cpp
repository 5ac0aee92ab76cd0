/*
 * Drives a BookingRepository over an in-process transport and checks both directions of the
 * traffic: the method, path, query and body of the requests, and how the answers turn into values
 * or failures. A test sets up the answers, either by path ending in `replies` or with a function
 * in `handler`, awaits a repository call and then looks at `transport->requests`, often just its
 * last entry. Both kinds of answer are looked up when a request arrives, so a test can change them
 * between two calls.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "features/booking/data/booking_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <map>

namespace zelmo {
namespace {

using supabase::HttpRequest;
using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

// Parsing throws on an empty or malformed body, so this is meant for requests that carry JSON, not
// for the HEAD counts.
Json bodyOf(const HttpRequest& request) { return Json::parse(request.body.toStdString()); }

QString param(const HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<none>");
}

// The select list as the client sends it, without blanks.
QString selectList() { return QString::fromLatin1(BookingRepository::kSelect).remove(u' '); }

// The numeric category_id in ReadsOneBookingByIdOrNone shows that these ids must be strings for a
// row to be read.
const Json kRow = Json::parse(R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "reference": "BK-2026-00001"})");

// What the repository asks of the backend and how it reads the answers, over a fake transport
// that answers each path from `replies` (an empty list when none is set).
class BookingRepositoryRequests : public ::testing::Test {
protected:
    // The lambda keeps `this` and looks at `replies` and `handler` when a request comes in, so
    // both may be filled after construction.
    BookingRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(&backend) {}

    // A set `handler` takes over completely and `replies` is then ignored. Otherwise the first
    // matching ending in key order wins. A path without a match reads as a successful query with
    // no rows, so a misspelt ending shows up as an empty result and not as an error.
    supabase::HttpResponse answer(const HttpRequest& request) {
        if (handler) {
            return handler(request);
        }
        for (const auto& [suffix, reply] : replies) {
            if (request.url.path().endsWith(suffix)) {
                return jsonReply(reply.first, reply.second);
            }
        }
        return jsonReply(200, Json::array());
    }

    // Maps the end of a path to the status and JSON body of its answer.
    std::map<QString, std::pair<int, Json>> replies;
    std::function<supabase::HttpResponse(const HttpRequest&)> handler;
    // Members are built in the order they are declared: the backend's options copy `transport`,
    // and the repository takes the address of `backend`, so these three must stay in this order.
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    BookingRepository repository;
};

// Each case names pieces the decoded query must and must not contain. Pending asks for returned
// bookings as well, while returned asks for itself alone. The search " smith, john " loses its
// outer blanks and its comma becomes a blank, which leaves two blanks in "smith  john". A search
// of nothing but white space adds no condition.
TEST_F(BookingRepositoryRequests, ListNarrowsByStageCategoryAgentAndSearch) {
    const struct {
        BookingListFilter filter;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {{}, {"order=created_at.desc.nullslast,id.desc.nullslast", "limit=1000"}, {"booking_status=", "or=", "category_id=eq"}},
        {{.status = BookingStatus::pending}, {R"(booking_status=in.("pending","returned"))"}, {}},
        {{.status = BookingStatus::returned}, {"booking_status=eq.returned"}, {"pending"}},
        {{.search = QStringLiteral(" smith, john "), .categoryId = QStringLiteral("c1"), .agentId = QStringLiteral("a1")},
         {R"(or=(name.ilike."*smith  john*",email.ilike."*smith  john*",number.ilike."*smith  john*",reference.ilike."*smith  john*"))",
          "category_id=eq.c1", "agent_id=eq.a1"},
         {}},
        {{.search = QStringLiteral("  \t ")}, {}, {"or="}},
    };
    for (const auto& c : cases) {
        await(repository.bookings(c.filter));
        const QString query = decodedQuery(transport->requests.back());
        for (const QString& part : c.present) {
            EXPECT_TRUE(query.contains(part)) << part.toStdString() << " in " << query.toStdString();
        }
        for (const QString& part : c.absent) {
            EXPECT_FALSE(query.contains(part)) << part.toStdString() << " in " << query.toStdString();
        }
        // The column list must go out whatever the filter is.
        EXPECT_EQ(param(transport->requests.back(), QStringLiteral("select")), selectList());
    }
}

TEST_F(BookingRepositoryRequests, SearchWildcardsStandForThemselves) {
    const auto filter = BookingRepository::searchFilter(QStringLiteral("50%_off\\*"));
    ASSERT_TRUE(filter);
    // Cutting at the first comma leaves the condition on the name, still with the opening bracket
    // of the whole group.
    EXPECT_EQ(filter->toParam().second.section(u',', 0, 0), QStringLiteral(R"((name.ilike."*50\\%\\_off\\\\\\**")"));
}

TEST_F(BookingRepositoryRequests, ReadsOneBookingByIdOrNone) {
    replies[QStringLiteral("/bookings")] = {200, Json::array({kRow})};
    const auto found = await(repository.booking(QStringLiteral("b1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reference, "BK-2026-00001");
    EXPECT_EQ(param(transport->requests.back(), QStringLiteral("id")), "eq.b1");

    // No row is a normal answer here and gives an empty optional, not a failure.
    replies[QStringLiteral("/bookings")] = {200, Json::array()};
    EXPECT_FALSE(await(repository.booking(QStringLiteral("gone"))));

    // The number 3 stands where a string id is expected. The read must fail with the general
    // message instead of handing out a half-filled booking.
    replies[QStringLiteral("/bookings")] = {200, Json::parse(R"([{"id": "b1", "category_id": 3, "agent_id": "a1"}])")};
    EXPECT_EQ(failureOf(repository.booking(QStringLiteral("b1"))), "Something went wrong. Please try again.")
        << "a wrongly typed row fails the read";
}

TEST_F(BookingRepositoryRequests, StageCountsAreExactCountsPerStage) {
    // Six bookings: three pending, two returned and one in a stage this version does not know.
    handler = [](const HttpRequest& request) {
        const QString stage = param(request, QStringLiteral("booking_status"));
        // No filter gives 6, returned gives 2 and any other stage filter gives 0. A pending count
        // asked for with a filter would therefore come back as 0, so the 6 expected below has to
        // come from the unfiltered total with the 2 returned ones left in it.
        const int total = stage == "<none>" ? 6 : stage == "eq.returned" ? 2 : 0;
        return jsonReply(200, Json(), {{"Content-Range", "*/" + QByteArray::number(total)}});
    };
    const auto counts = await(repository.statusCounts(QStringLiteral("c1")));
    EXPECT_EQ(counts.size(), 7u);
    EXPECT_EQ(counts.at(BookingStatus::pending), 6) << "pending counts the unknown stage and the returned ones";
    EXPECT_EQ(counts.at(BookingStatus::returned), 2);
    EXPECT_EQ(counts.at(BookingStatus::confirmed), 0);
    ASSERT_EQ(transport->requests.size(), 7u);
    // HEAD requests fetch no rows, and each one needs the category filter, or its number would
    // cover the bookings of other categories too.
    for (const HttpRequest& request : transport->requests) {
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(param(request, QStringLiteral("category_id")), "eq.c1");
        EXPECT_EQ(param(request, QStringLiteral("limit")), "<none>");
    }
}

TEST_F(BookingRepositoryRequests, BulkMoveStopsAtTheFirstFailure) {
    std::vector<QString> moved;
    // Records each id before answering, so the refused b3 is in `moved` as well. It captures a
    // local by reference and stays installed in the fixture, so it must not be called after the
    // test body ends.
    handler = [&](const HttpRequest& request) {
        const QString id = QString::fromStdString(bodyOf(request)["p_booking_id"].get<std::string>());
        moved.push_back(id);
        if (id == "b3") {
            return jsonReply(400, {{"code", "P0001"}, {"message", "Bookings cannot move out of that stage."}});
        }
        return jsonReply(204, Json());
    };
    const QString failure = failureOf(repository.setStatusBulk(
        {"b1", "b2", "b3", "b4", "b5"}, QStringLiteral("Duplicate"), BookingStatus::rejected));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.startsWith("not an AppFailure")) << failure.toStdString();
    // The moves run one after another in the given order: b1 and b2 are done, b3 is refused, and
    // b4 and b5 are not asked for.
    EXPECT_EQ(moved, (std::vector<QString>{"b1", "b2", "b3"}));
    const Json args = bodyOf(transport->requests.front());
    EXPECT_EQ(args, Json::parse(R"({"p_booking_id": "b1", "p_status": "rejected", "p_note": "Duplicate"})"));
    EXPECT_TRUE(transport->requests.front().url.path().endsWith("/rpc/set_booking_status"));

    // The handler is still in place and adds b9 to `moved`, which is why `moved` is compared
    // before this call. A missing note is sent as an explicit null, and the stage goes out under
    // its wire name, voice_mail.
    await(repository.setStatus(QStringLiteral("b9"), std::nullopt, BookingStatus::voiceMail));
    EXPECT_EQ(bodyOf(transport->requests.back()),
              Json::parse(R"({"p_booking_id": "b9", "p_status": "voice_mail", "p_note": null})"));
}

TEST_F(BookingRepositoryRequests, ConfirmationRepliesBecomeResultsOrFailures) {
    const ConfirmationSendResult defaults;
    // An `error` text makes a failure even with status 200, and its words reach the user
    // unchanged, as they do with 409. A null `error` is no error. A reply that is not an object
    // has no result to read, and a channel missing from the reply, like sms in the last case,
    // counts as not sent without detail.
    const struct {
        int status;
        Json reply;
        QString failure;
        ConfirmationSendResult result;
    } cases[] = {
        {200, Json::parse(R"({"email": {"status": "sent"}, "sms": {"status": "failed", "detail": "422 invalid"}})"), {},
         {DeliveryStatus::sent, DeliveryStatus::failed, {}, QStringLiteral("422 invalid")}},
        {200, Json::parse(R"({"error": "SMTP is not configured."})"), "SMTP is not configured.", defaults},
        {409, Json::parse(R"({"error": "This booking is not confirmed."})"), "This booking is not confirmed.", defaults},
        {200, Json("sent"), "The confirmation service returned no result.", defaults},
        {200, Json(), "The confirmation service returned no result.", defaults},
        {200, Json::parse(R"({"error": null, "email": {"status": "not_sent", "detail": "No template"}})"), {},
         {DeliveryStatus::notSent, DeliveryStatus::notSent, QStringLiteral("No template"), {}}},
    };
    for (const auto& c : cases) {
        replies[QStringLiteral("/send-booking-confirmation")] = {c.status, c.reply};
        // An empty failure text marks a case that must yield a result. In the other cases `result`
        // is just a filler and is not compared.
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(failureOf(repository.sendConfirmation(QStringLiteral("b1"))), c.failure) << c.reply.dump();
            continue;
        }
        EXPECT_EQ(await(repository.sendConfirmation(QStringLiteral("b1"))), c.result) << c.reply.dump();
    }
    EXPECT_EQ(bodyOf(transport->requests.back()), Json::parse(R"({"booking_id": "b1", "skip_sms": false})"));

    // The test email has no result to report, so a plain string or null, which fails a
    // confirmation above, is a success here. An `error` text still fails.
    const struct {
        Json reply;
        QString failure;
    } tests[] = {{Json("queued"), {}}, {Json(), {}}, {Json::parse(R"({"ok": true})"), {}},
                 {Json::parse(R"({"error": "535 Authentication failed"})"), "535 Authentication failed"}};
    for (const auto& c : tests) {
        replies[QStringLiteral("/send-booking-confirmation")] = {200, c.reply};
        EXPECT_EQ(failureOf(repository.sendTestEmail(QStringLiteral("me@example.com"))), c.failure) << c.reply.dump();
    }
    EXPECT_EQ(bodyOf(transport->requests.back()),
              Json::parse(R"({"test_recipient": "me@example.com", "preview_category_id": null})"));
}

TEST_F(BookingRepositoryRequests, WritesSendOnlyTheirOwnColumns) {
    // Creating a booking is answered with a single object, not with a list as the reads are.
    replies[QStringLiteral("/bookings")] = {201, kRow};
    // The caller's agent_id is replaced and not merged: "someone-else" goes out as null because
    // nobody is signed in.
    const Booking created =
        await(repository.createBooking({{"name", "Ann"}, {"agent_id", "someone-else"}, {"category_id", "c1"}}));
    EXPECT_EQ(created.id, "b1");
    const HttpRequest insert = transport->requests.back();
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(bodyOf(insert), Json::parse(R"({"name": "Ann", "agent_id": null, "category_id": "c1"})"))
        << "the agent is always the signed-in user (nobody here)";
    EXPECT_EQ(param(insert, QStringLiteral("select")), selectList());

    // Without an id the category is inserted. The name is trimmed, and the colour loses its alpha,
    // so 0x800F6CBD is sent as #0F6CBD.
    await(repository.saveCategory(std::nullopt, QStringLiteral("  Resorts  "), QColor::fromRgba(0x800F6CBD), false, 4));
    EXPECT_EQ(bodyOf(transport->requests.back()),
              Json::parse(R"({"name": "Resorts", "color": "#0F6CBD", "is_active": false, "sort_order": 4, "created_by": null})"));
    // With an id the same call becomes an update of that row, and it leaves created_by out so that
    // the stored creator is not overwritten.
    await(repository.saveCategory(QStringLiteral("c9"), QStringLiteral("Tours"), QColor(Qt::red), true, 0));
    EXPECT_EQ(transport->requests.back().method, "PATCH");
    EXPECT_EQ(param(transport->requests.back(), QStringLiteral("id")), "eq.c9");
    EXPECT_FALSE(bodyOf(transport->requests.back()).contains("created_by"));
}

TEST_F(BookingRepositoryRequests, UpdateThatChangesNoRowFails) {
    // The backend reports success with an empty list when an update matched no row, so the status
    // alone does not prove that anything was saved.
    replies[QStringLiteral("/bookings")] = {200, Json::array()};
    EXPECT_FALSE(failureOf(repository.updateBooking(QStringLiteral("b1"), {{"name", "Ann"}})).isEmpty())
        << "a row the rules hide is not reported as saved";
    replies[QStringLiteral("/bookings")] = {200, Json::parse(R"([{"id": "b1"}])")};
    // An empty text from failureOf means that the call went through. The id in the returned row is
    // enough for that.
    EXPECT_EQ(failureOf(repository.updateBooking(QStringLiteral("b1"), {{"name", "Ann"}})), "");
    EXPECT_EQ(transport->requests.back().method, "PATCH");
    EXPECT_EQ(param(transport->requests.back(), QStringLiteral("id")), "eq.b1");
}

TEST_F(BookingRepositoryRequests, CategoryUsageCountsUsedCategoriesOnly) {
    // The keys are filter values as they are sent. `at` throws for any other value, so a count
    // without a category filter would not pass unnoticed.
    const std::map<QString, int> used = {{"eq.A", 2}, {"eq.B", 1}, {"eq.C", 0}};
    handler = [&](const HttpRequest& request) {
        if (request.url.path().endsWith(QLatin1String("/booking_categories"))) {
            return jsonReply(200, Json::parse(R"([{"id": "A"}, {"id": "B"}, {"id": "C"}])"));
        }
        const int total = used.at(param(request, QStringLiteral("category_id")));
        return jsonReply(200, Json(), {{"Content-Range", "*/" + QByteArray::number(total)}});
    };
    // C has a count of 0 and is left out of the map, so a caller must read a missing key as
    // unused.
    EXPECT_EQ(await(repository.categoryUsage()), (std::map<QString, qint64>{{"A", 2}, {"B", 1}}));
}

}  // namespace
}  // namespace zelmo
