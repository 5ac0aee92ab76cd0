/*
 * Exercises a lead import from start to end against an in-memory backend, with no real network and
 * no real waiting. The fixture wires a hand-moved clock, the fake backend and a recording
 * transport into a real client and repository. Its import() helper then starts the repository's
 * import and moves the clock until it finishes. The fake picks its answer from the lead's name or
 * from replies a test queues beforehand. Tests then compare the returned result with the requests
 * recorded by the transport, the agents recorded by the fake and the progress reports collected by
 * the fixture.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "base/manual_clock.h"
#include "core/errors/app_failure.h"
#include "features/leads/data/lead_repository.h"
#include "testing/await.h"

#include "supabase/errors.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <map>

namespace zelmo {
namespace {

using namespace std::chrono_literals;
using supabase::HttpRequest;
using supabase::HttpResponse;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;

const QString kA = QStringLiteral("agent-a");
const QString kB = QStringLiteral("agent-b");
const QString kBatchId = QStringLiteral("batch-0001-aaaa");

// A row whose name tells the fake backend what to answer for it (see FakeLeadBackend::answerFor).
LeadImportRow row(const char* phone, const char* name = "Lead", std::optional<LeadImportRow::ExtraData> extra = {}) {
    LeadImportRow row;
    // A null phone leaves the field unset, while an empty or blank string sets it. The import
    // reports both as "No phone number", but they reach it as different values.
    if (phone != nullptr) {
        row.phone = QString::fromUtf8(phone);
    }
    row.fullName = QString::fromUtf8(name);
    row.extraData = std::move(extra);
    return row;
}

// Pads to seven digits after the area code, so i = 0 gives 2125000000 and i = 1204 gives
// 2125001204: distinct ten-digit numbers that pass the import's phone check.
QString phoneOf(int i) { return QStringLiteral("212%1").arg(5000000 + i, 7, 10, QLatin1Char('0')); }

// The names "Lead 0", "Lead 1" and so on match none of the fake's special answers, so these rows
// are imported unless a test renames one or changes its phone. With no sheet row set, index i is
// reported as row i + 2, since the headings take row 1.
std::vector<LeadImportRow> manyRows(int count) {
    std::vector<LeadImportRow> rows;
    for (int i = 0; i < count; ++i) {
        LeadImportRow r;
        r.phone = phoneOf(i);
        r.fullName = QStringLiteral("Lead %1").arg(i);
        rows.push_back(std::move(r));
    }
    return rows;
}

Json bodyOf(const HttpRequest& request) { return Json::parse(request.body.toStdString()); }

// Builds a reply without a body. Status 204 serves as a successful update; status 0, put in one of
// the fake's queues, makes next() throw in place of answering.
HttpResponse emptyReply(int status) {
    HttpResponse response;
    response.status = status;
    return response;
}

// The backend side of an import: the batch table and both procedures, answering by each row's name
// ("dup", "dnc", "bad" → invalid_phone, "odd" → an unknown word, "null", "fail" → a row failure,
// "num" → a number; anything else is imported and assigned round-robin from the turn given).
class FakeLeadBackend {
public:
    explicit FakeLeadBackend(ManualClock& clock) : m_clock(clock) {}

    HttpResponse handle(const HttpRequest& request) {
        const QString path = request.url.path();
        // Noted before the request is routed, so attempts that end in an error or an exception are
        // timed too. Tests read the waits between retries from these times.
        times.push_back(m_clock.now());
        if (path.endsWith(QLatin1String("/lead_batches")) && request.method == "POST") {
            return insertReply;
        }
        if (path.endsWith(QLatin1String("/lead_batches")) && request.method == "PATCH") {
            return next(updateReplies, emptyReply(204));
        }
        if (path.endsWith(QLatin1String("/rpc/import_lead_rows"))) {
            // Queued replies go first, one per request, and leave the rows unexamined: nothing is
            // added to assigned while they last. Once the queue is empty, the simulated procedure
            // answers, which is how a test lets a later attempt succeed.
            if (!chunkReplies.empty()) {
                return next(chunkReplies, {});
            }
            return chunk(bodyOf(request));
        }
        if (path.endsWith(QLatin1String("/rpc/import_lead_row"))) {
            return single(bodyOf(request));
        }
        return jsonReply(404, {{"message", "unexpected"}});
    }

    // Unlike the queues below, this reply is not used up, so a test that imports several times
    // gets the same batch id for each insert.
    HttpResponse insertReply = jsonReply(201, {{"id", kBatchId.toStdString()}});
    std::deque<HttpResponse> updateReplies;
    // Replies of import_lead_rows used before the simulated procedure takes over; a reply with status
    // 0 stands for a request that got no answer.
    std::deque<HttpResponse> chunkReplies;
    // The agents of the imported rows, in the order they were imported, by name.
    std::vector<std::pair<std::string, std::string>> assigned;
    std::vector<QDateTime> times;

private:
    // Takes the front reply off the queue before throwing, so a simulated lost connection uses up
    // one entry and the following attempt meets the next one. The fallback is returned once
    // nothing is queued.
    static HttpResponse next(std::deque<HttpResponse>& replies, HttpResponse fallback) {
        if (replies.empty()) {
            return fallback;
        }
        HttpResponse reply = replies.front();
        replies.pop_front();
        if (reply.status == 0) {
            throw supabase::NetworkError(QStringLiteral("Connection refused"));
        }
        return reply;
    }

    // Matches the whole name exactly, so "dup" is a duplicate while "Lead 7" falls through to
    // "imported". Within a chunk, "fail" gives an error object as that row's answer, which lets
    // one row fail while the request itself succeeds.
    static Json answerFor(const std::string& name) {
        static const std::map<std::string, Json> answers = {
            {"dup", "duplicate"},
            {"dnc", "dnc"},
            {"bad", "invalid_phone"},
            {"odd", "maybe"},
            {"null", nullptr},
            {"fail", {{"code", "22001"}, {"message", "value too long for type character varying(500)"}, {"details", nullptr}}},
            {"num", 5},
        };
        const auto it = answers.find(name);
        return it != answers.end() ? it->second : Json("imported");
    }

    // Hands out agents by turn modulo their number, and moves the turn on for imported rows alone.
    // With two agents and a starting turn of 0, the names Ann, dup, Bo give agent-a, nothing,
    // agent-b and a returned turn of 2. Answers keep the order of the rows, because the caller
    // matches them by position. There must be at least one agent, as the turn is divided by their
    // count.
    HttpResponse chunk(const Json& args) {
        qint64 turn = args["p_turn"].get<qint64>();
        const Json& agents = args["p_agent_ids"];
        Json answers = Json::array();
        for (const Json& r : args["p_rows"]) {
            const std::string name = r["full_name"].get<std::string>();
            const Json answer = answerFor(name);
            if (answer == "imported") {
                assigned.emplace_back(name, agents[static_cast<std::size_t>(turn % static_cast<qint64>(agents.size()))]);
                ++turn;
            }
            answers.push_back(answer);
        }
        return jsonReply(200, {{"answers", answers}, {"turn", turn}});
    }

    // The one-row procedure receives its agent ready chosen, so the rotation is here the caller's
    // work and this merely records it. A null name is read as empty and therefore answered
    // "imported".
    HttpResponse single(const Json& args) {
        const std::string name = args["p_full_name"].is_string() ? args["p_full_name"].get<std::string>() : "";
        // A single row has no list of answers to carry its error, so the failure becomes the HTTP
        // status of the whole request, with the same code and message as in a chunk.
        if (name == "fail") {
            return jsonReply(400, {{"code", "22001"}, {"message", "value too long for type character varying(500)"}});
        }
        // An object without a code or message is neither a known word nor a database error, which
        // makes the caller deal with a successful reply of the wrong shape.
        if (name == "obj") {
            return jsonReply(200, Json::object());
        }
        const Json answer = answerFor(name);
        if (answer == "imported") {
            assigned.emplace_back(name, args["p_agent_id"].get<std::string>());
        }
        return jsonReply(200, answer);
    }

    ManualClock& m_clock;
};

// Gives each test its own clock, backend, recorded requests and progress list. Within one test
// they are shared by successive imports and keep growing, so a test that imports repeatedly must
// clear what it counts.
class LeadImportTest : public ::testing::Test {
protected:
    LeadImportTest()
        : fake(clock),
          transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return fake.handle(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = &clock,
                                          .transport = transport}),
          repository(&backend, clock) {}

    // Runs an import to its end, moving the clock a second at a time while it waits.
    LeadImportResult import(std::vector<LeadImportRow> rows, std::vector<QString> agents = {kA, kB}) {
        // The three locals are filled in through the pointers given to capture, so they have to
        // outlive the running import. The batch name is passed with spaces around it so that a
        // test can see it arrive trimmed.
        std::optional<LeadImportResult> result;
        std::exception_ptr error;
        bool done = false;
        auto running = zelmo::testing::detail::capture(
            repository.import(std::move(agents), QStringLiteral("  tam july "), std::nullopt,
                              {{QStringLiteral("phone"), 0}, {QStringLiteral("full_name"), 1}, {QStringLiteral("Zip"), 2}},
                              QStringLiteral("tam july.xlsx"), std::move(rows),
                              [this](int done, int total) { progress.emplace_back(done, total); }),
            &result, &error, &done);
        // Pending events are handled before the clock moves, so work that is ready now runs at the
        // current time and a retry wait ends on its exact second. The limit of 120 simulated
        // seconds turns an import that hangs into a failure rather than an endless loop.
        for (int second = 0; !done && second < 120; ++second) {
            QCoreApplication::processEvents();
            if (!done) {
                clock.advance(1s);
            }
        }
        if (!done) {
            throw std::runtime_error("the import did not finish");
        }
        if (error) {
            // Rethrown in the test's own call, so that EXPECT_THROW and catch blocks see the
            // failure as if the import had been an ordinary function.
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }

    // Returns copies in sending order. Attempts that failed or got no answer are included, so the
    // size of the list is the number of tries.
    std::vector<HttpRequest> sent(const char* suffix, const QByteArray& method = "POST") const {
        std::vector<HttpRequest> matching;
        for (const HttpRequest& request : transport->requests) {
            if (request.url.path().endsWith(QLatin1String(suffix)) && request.method == method) {
                matching.push_back(request);
            }
        }
        return matching;
    }

    static std::vector<LeadImportResult::RowError> errorsAt(std::initializer_list<int> rows, const QString& reason) {
        std::vector<LeadImportResult::RowError> errors;
        for (const int r : rows) {
            errors.push_back({r, reason});
        }
        return errors;
    }

    // Declaration order matters here, because members are built from top to bottom: the fake holds
    // a reference to the clock, the transport calls the fake, the client takes the clock and the
    // transport, and the repository points at the client. Destruction runs the other way, so
    // nothing outlives what it refers to.
    ManualClock clock;
    FakeLeadBackend fake;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    LeadRepository repository;
    std::vector<std::pair<int, int>> progress;
};

TEST_F(LeadImportTest, ChunksInOrderCarryTheTurnAndTheBatchGetsItsCounts) {
    std::vector<LeadImportRow> rows = manyRows(1205);
    // Three rows have no usable phone (blank, letters, unset) and are never sent, which leaves
    // 1202 of 1205. Three more are sent but skipped: two duplicates and one dnc. One duplicate
    // sits at index 1100 so that the second chunk has a skip as well.
    rows[3].phone = QStringLiteral("   ");
    rows[4].phone = QStringLiteral(" 12ab ");
    rows[5].phone.reset();
    rows[7].fullName = QStringLiteral("dup");
    rows[9].fullName = QStringLiteral("dnc");
    rows[1100].fullName = QStringLiteral("dup");
    rows[0].phone = QStringLiteral("  (212) 555-0100 ");
    rows[0].extraData = LeadImportRow::ExtraData{{QStringLiteral("Zip"), QStringLiteral("10001")},
                                                 {QStringLiteral("Age"), QStringLiteral("41")}};

    const LeadImportResult result = import(std::move(rows));

    EXPECT_EQ(result.batchId, kBatchId);
    EXPECT_EQ(result.imported, 1205 - 3 - 3);
    EXPECT_EQ(result.duplicates, 2);
    EXPECT_EQ(result.dnc, 1);
    const std::vector<LeadImportResult::RowError> errors = {
        {5, QStringLiteral("No phone number")},
        {6, QStringLiteral("Phone \"12ab\" is not dialable")},
        {7, QStringLiteral("No phone number")},
    };
    EXPECT_EQ(result.errors, errors);
    EXPECT_FALSE(result.batchUpdateFailure);

    const auto inserts = sent("/lead_batches");
    ASSERT_EQ(inserts.size(), 1U);
    // Comparing the dumped text pins the order of the keys as well as their values, and shows
    // nulls being sent rather than left out.
    EXPECT_EQ(bodyOf(inserts[0]).dump(),
              R"({"name":"tam july","category_id":null,"uploaded_by":null,"file_name":"tam july.xlsx",)"
              R"("column_mapping":{"phone":0,"full_name":1,"Zip":2},"total_rows":1205})");

    const auto chunks = sent("/rpc/import_lead_rows");
    ASSERT_EQ(chunks.size(), 2U);
    const Json first = bodyOf(chunks[0]);
    const Json second = bodyOf(chunks[1]);
    EXPECT_EQ(first["p_rows"].size(), 1000U);
    EXPECT_EQ(second["p_rows"].size(), 1202U - 1000U);
    // The position is the number of the chunk, not of its first row: the second chunk has 1, not
    // 1000.
    EXPECT_EQ(first["p_position"], 0);
    EXPECT_EQ(second["p_position"], 1);
    EXPECT_EQ(first["p_turn"], 0);
    // The first chunk holds 1000 usable rows, of which the duplicate at index 7 and the dnc at
    // index 9 take no turn, hence 998. As 0, 998 and 1000 are all even, the agents checked below
    // would alternate the same way from any of them; this line is what tells them apart.
    EXPECT_EQ(second["p_turn"], 998) << "the turn the first answer ended on";
    EXPECT_EQ(first["p_agent_ids"], Json::array({"agent-a", "agent-b"}));
    EXPECT_EQ(first["p_batch_id"], kBatchId.toStdString());
    EXPECT_EQ(first["p_category_id"], nullptr);
    EXPECT_EQ(first["p_rows"][0].dump(),
              R"({"phone":"(212) 555-0100","phone_e164":"+12125550100","full_name":"Lead 0","email":null,)"
              R"("company":null,"extra_data":{"Zip":"10001","Age":"41"}})");
    // A row without extra data sends an empty object, not null.
    EXPECT_EQ(first["p_rows"][1]["extra_data"], Json::object());

    ASSERT_EQ(fake.assigned.size(), 1199U);
    for (std::size_t i = 0; i < fake.assigned.size(); ++i) {
        ASSERT_EQ(fake.assigned[i].second, i % 2 == 0 ? "agent-a" : "agent-b") << "imported lead " << i;
    }

    const auto updates = sent("/lead_batches", "PATCH");
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_TRUE(updates[0].url.query().contains(QLatin1String("id=eq.") + kBatchId));
    // Skipped rows are the two duplicates plus the dnc, and error rows are the three bad phones.
    // With the 1199 imported they add up to the 1205 rows of the sheet.
    EXPECT_EQ(bodyOf(updates[0]).dump(),
              R"({"imported_rows":1199,"skipped_rows":3,"error_rows":3,"errors":[{"row":5,"reason":"No phone number"},)"
              R"({"row":6,"reason":"Phone \"12ab\" is not dialable"},{"row":7,"reason":"No phone number"}]})");

    // The 1,000th usable row is sheet index 1002.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1003, 1205}, {1205, 1205}}));
}

TEST_F(LeadImportTest, EveryKindOfAnswer) {
    const LeadImportResult result = import({row("2125550101", "Ann"), row("2125550102", "dup"), row("2125550103", "dnc"),
                                            row(" 2125550104 ", "bad"), row("2125550105", "odd"),
                                            row("2125550106", "null"), row("2125550107", "fail"),
                                            row("2125550108", "num"), row("2125550109", "Bo")});
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(result.dnc, 1);
    // Built through the same conversion the import's failures go through, so the test checks which
    // error reaches the row without fixing its wording here.
    const QString rowFailure =
        AppFailure::from(supabase::PostgrestError(QStringLiteral("value too long for type character varying(500)"),
                                                  QStringLiteral("22001")))
            .message();
    // Duplicates and dnc rows are counted but are not errors. An unknown word and a null share one
    // reason, while a number gets the general failure message. The rows between Ann and Bo take no
    // turn, so Bo is given agent-b.
    const std::vector<LeadImportResult::RowError> errors = {
        {5, QStringLiteral("Phone \"2125550104\" is not dialable")},
        {6, QStringLiteral("Unknown import result")},
        {7, QStringLiteral("Unknown import result")},
        {8, rowFailure},
        {9, QStringLiteral("Something went wrong. Please try again.")},
    };
    EXPECT_EQ(result.errors, errors);
    EXPECT_EQ(fake.assigned, (std::vector<std::pair<std::string, std::string>>{{"Ann", "agent-a"}, {"Bo", "agent-b"}}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{9, 9}}));
}

TEST_F(LeadImportTest, AChunkFailingTransientlyIsTriedThreeTimes) {
    // The first attempt gets a 503 and the second no answer; the queue is then empty, so the third
    // reaches the simulated procedure and succeeds.
    fake.chunkReplies = {jsonReply(503, {{"message", "Service Unavailable"}}), emptyReply(0)};
    const QDateTime start = clock.now();

    const LeadImportResult result = import({row("2125550101", "Ann"), row("2125550102", "Bo")});

    const auto chunks = sent("/rpc/import_lead_rows");
    ASSERT_EQ(chunks.size(), 3U);
    for (const auto& chunk : chunks) {
        EXPECT_EQ(bodyOf(chunk)["p_position"], 0) << "a retry repeats the chunk, which the backend answers once";
    }
    // insert, three attempts 1 s and 2 s apart, update
    ASSERT_EQ(fake.times.size(), 5U);
    // The first attempt follows the insert at once. Waits of 1 s and then 2 s put the others at 0
    // + 1 = 1 and 1 + 2 = 3 seconds after the start.
    EXPECT_EQ(start.secsTo(fake.times[1]), 0);
    EXPECT_EQ(start.secsTo(fake.times[2]), 1);
    EXPECT_EQ(start.secsTo(fake.times[3]), 3);
    EXPECT_EQ(result.imported, 2);
    EXPECT_TRUE(result.errors.empty());
}

TEST_F(LeadImportTest, ANetworkFailureThatLastsStopsSending) {
    std::vector<LeadImportRow> rows = manyRows(2500);
    rows[1500].phone = QStringLiteral("");
    // Exactly three lost requests are queued, so a fourth would be answered and its leads
    // imported. The zero imported count below thus also shows that the later chunks were not sent.
    fake.chunkReplies = {emptyReply(0), emptyReply(0), emptyReply(0)};

    const LeadImportResult result = import(std::move(rows));

    EXPECT_EQ(sent("/rpc/import_lead_rows").size(), 3U) << "the first chunk three times, then nothing";
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.errors.size(), 2500U);
    const QString network =
        AppFailure::from(supabase::NetworkError(QStringLiteral("Connection refused"))).message();
    // Rows of chunks that were never sent are reported as well, in sheet order. Index 1500 keeps
    // its own reason, because its missing phone is found without asking the backend.
    for (std::size_t i = 0; i < result.errors.size(); ++i) {
        ASSERT_EQ(result.errors[i].row, static_cast<int>(i) + 2);
        ASSERT_EQ(result.errors[i].reason, i == 1500 ? QStringLiteral("No phone number") : network) << i;
    }
    ASSERT_EQ(sent("/lead_batches", "PATCH").size(), 1U) << "the batch still gets its counts";
    EXPECT_EQ(bodyOf(sent("/lead_batches", "PATCH")[0])["error_rows"], 2500);
}

// Rows carry where they stand in the sheet, blank lines before them counted: the report names those.
TEST_F(LeadImportTest, ErrorsNameTheRowsTheSheetShows) {
    std::vector<LeadImportRow> rows = {row("2125550101"), row(nullptr), row("12ab")};
    // Counted from the list, these two rows would be reported as 3 and 4; the stored sheet rows
    // must win.
    rows[1].sheetRow = 799;
    rows[2].sheetRow = 801;
    const LeadImportResult result = import(std::move(rows));
    ASSERT_EQ(result.errors.size(), 2U);
    EXPECT_EQ(result.errors[0].row, 799);
    EXPECT_EQ(result.errors[1].row, 801);
}

TEST_F(LeadImportTest, AChunkRefusedOutrightFailsOnlyItsRows) {
    // A 400 is an answer about this request rather than a passing fault, so repeating it would not
    // help, and the following chunk may still be accepted.
    fake.chunkReplies = {jsonReply(400, {{"code", "22023"}, {"message", "p_rows must be an array"}})};

    const LeadImportResult result = import(manyRows(1200));

    EXPECT_EQ(sent("/rpc/import_lead_rows").size(), 2U) << "no retry, and the next chunk is sent";
    EXPECT_EQ(result.imported, 200);
    ASSERT_EQ(result.errors.size(), 1000U);
    EXPECT_EQ(result.errors.front().row, 2);
    EXPECT_EQ(result.errors.back().row, 1001);
    // The refused chunk returned no turn and assigned nobody, so the rotation still starts at 0.
    EXPECT_EQ(bodyOf(sent("/rpc/import_lead_rows")[1])["p_turn"], 0);
}

TEST_F(LeadImportTest, WithoutTheChunkProcedureEveryRowIsSentOnItsOwn) {
    // PGRST202 is PostgREST's code for a function it cannot find. It makes the import drop the
    // chunk call after one try and send the rows one at a time.
    fake.chunkReplies = {jsonReply(404, {{"code", "PGRST202"}, {"message", "Could not find the function"}})};
    std::vector<LeadImportRow> rows = {row("  (212) 555-0100 ", "Ann"), row("2125550102", "dup"),
                                       row("2125550103", "Bo"),           row("2125550104", "dnc"),
                                       row("2125550105", "Cy"),           row("2125550106", "fail"),
                                       row("2125550107", "obj"),          row("2125550108", "null"),
                                       row("2125550109", "Di"),           row("", "Ed")};
    rows[0].extraData = LeadImportRow::ExtraData{{QStringLiteral("Zip"), QStringLiteral("10001")}};
    rows[1].email = QStringLiteral("dup@example.com");

    const LeadImportResult result = import(std::move(rows));

    EXPECT_EQ(sent("/rpc/import_lead_rows").size(), 1U);
    const auto single = sent("/rpc/import_lead_row");
    // Ten rows less the one with an empty phone, which is reported as row 11 without a request.
    ASSERT_EQ(single.size(), 9U);
    EXPECT_EQ(bodyOf(single[0]).dump(),
              R"({"p_batch_id":"batch-0001-aaaa","p_agent_id":"agent-a","p_category_id":null,"p_phone":"(212) 555-0100",)"
              R"("p_full_name":"Ann","p_email":null,"p_company":null,"p_extra":{"Zip":"10001"}})");
    EXPECT_EQ(bodyOf(single[1])["p_email"], "dup@example.com");
    EXPECT_EQ(bodyOf(single[1])["p_extra"], Json::object());
    // The caller keeps the rotation itself here. The duplicate between Ann and Bo, and the
    // failures between Cy and Di, leave the next agent unchanged.
    EXPECT_EQ(fake.assigned, (std::vector<std::pair<std::string, std::string>>{
                                 {"Ann", "agent-a"}, {"Bo", "agent-b"}, {"Cy", "agent-a"}, {"Di", "agent-b"}}))
        << "a skipped or failed row uses up no turn";
    EXPECT_EQ(result.imported, 4);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(result.dnc, 1);
    const QString rowFailure =
        AppFailure::from(supabase::PostgrestError(QStringLiteral("value too long for type character varying(500)"),
                                                  QStringLiteral("22001")))
            .message();
    const std::vector<LeadImportResult::RowError> errors = {
        {7, rowFailure},
        {8, QStringLiteral("Something went wrong. Please try again.")},
        {9, QStringLiteral("Unknown import result")},
        {11, QStringLiteral("No phone number")},
    };
    EXPECT_EQ(result.errors, errors);
}

TEST_F(LeadImportTest, TheFinalUpdateIsRetriedAndItsFailureReported) {
    const struct {
        std::deque<HttpResponse> replies;
        std::size_t attempts;
        bool fails;
    } cases[] = {
        {{jsonReply(502, {{"message", "Bad Gateway"}})}, 2, false},
        {{emptyReply(0), jsonReply(504, {{"message", "Gateway Timeout"}}), emptyReply(0)}, 3, true},
        {{jsonReply(403, {{"code", "42501"}, {"message", "permission denied"}})}, 1, true},
    };
    for (const auto& c : cases) {
        // sent() looks through everything the transport has recorded, so without this the attempts
        // of earlier cases would be counted again.
        transport->requests.clear();
        fake.updateReplies = c.replies;
        const LeadImportResult result = import({row("2125550101", "Ann"), row("2125550102", "dup")}, {kA});
        EXPECT_EQ(sent("/lead_batches", "PATCH").size(), c.attempts);
        EXPECT_EQ(result.batchUpdateFailure.has_value(), c.fails);
        EXPECT_EQ(result.imported, 1) << "the result stands either way";
        EXPECT_EQ(result.duplicates, 1);
    }
}

TEST_F(LeadImportTest, RefusedBeforeAnyLeadIsWritten) {
    try {
        import({row("2125550101")}, {});
        ADD_FAILURE() << "no agent";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), "Select at least one agent to assign the leads to.");
    }
    EXPECT_TRUE(transport->requests.empty());

    fake.insertReply = jsonReply(403, {{"code", "42501"}, {"message", "new row violates row-level security policy"}});
    // Here the insert itself is sent and refused. The import throws instead of returning a result,
    // since without a batch there is no id for the leads to carry.
    EXPECT_THROW(import({row("2125550101")}), AppFailure);
    EXPECT_TRUE(sent("/rpc/import_lead_rows").empty());
}

TEST_F(LeadImportTest, NoRowsStillMakeABatchWithZeroCounts) {
    const LeadImportResult result = import({});
    EXPECT_EQ(result.imported + result.duplicates + result.dnc, 0);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(bodyOf(sent("/lead_batches")[0])["total_rows"], 0);
    // The closing update is sent even with nothing to count, and its errors are an empty array
    // rather than null.
    EXPECT_EQ(bodyOf(sent("/lead_batches", "PATCH")[0]).dump(),
              R"({"imported_rows":0,"skipped_rows":0,"error_rows":0,"errors":[]})");
    EXPECT_TRUE(sent("/rpc/import_lead_rows").empty());
    // One report of 0 out of 0 is still made, so whoever watches the progress hears that the
    // import has ended.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));
}

}  // namespace
}  // namespace zelmo
