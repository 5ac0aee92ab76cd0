/*
 * Runs a MembershipRepository against an in-memory transport and checks the HTTP requests it sends
 * and the failure texts it raises. A test sets `answer` to play the server, awaits a repository
 * call, then reads transport->requests for method, path, query and body. Requests pile up in that
 * list, so tests clear it between the actions they count. The clock moves only when told to, so
 * paths and timestamps built from the time can be compared exactly. The last test puts the same
 * repository behind a provider container and counts reads per table as the signed-in profile
 * changes.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "features/auth/application/session_controller.h"
#include "features/membership/application/membership_providers.h"
#include "features/membership/data/membership_repository.h"
#include "shared/providers/supabase_client_provider.h"

#include "base/manual_clock.h"
#include "supabase/errors.h"
#include "state/provider_container.h"
#include "state/stream_provider.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace zelmo;
using supabase::HttpRequest;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using zelmo::testing::await;

namespace {

// Fixed ids, so that the storage path and the JSON bodies built from them can be compared as whole
// strings.
const QString kUserId = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString kBillId = QStringLiteral("22222222-2222-2222-2222-222222222222");

// The repository over a fake transport, signed in as kUserId. `answer` gives each request's reply;
// unanswered reads get an empty list.
class MembershipRepositoryTest : public ::testing::Test {
protected:
    // The lambda captures `this` and looks at `answer` on each request, not once at construction,
    // so a test can set or replace it at any time before a call.
    MembershipRepositoryTest()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) {
              return answer ? answer(request) : jsonReply(200, Json::array());
          })) {
        // The time is set before the client is built, because the stored session below is made
        // with this clock.
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
        backend = std::make_unique<supabase::SupabaseClient>(
            QUrl(QStringLiteral("http://backend.test")), QStringLiteral("anon"),
            supabase::ClientOptions{
                .autoRefreshToken = false,
                .sessionStore = supabase::test::storedSession(kUserId, clock),
                .clock = &clock,
                .transport = transport});
        // Anything sent while the session is being restored is dropped from the record, so each
        // test starts counting from zero.
        await(backend->auth().initialize());
        transport->requests.clear();
        repository = std::make_unique<MembershipRepository>(*backend, clock);
    }

    // Runs the action to its end and turns a SupabaseError into its message; an empty result means
    // it succeeded. Another kind of exception is not caught here and fails the test.
    QString failureOf(QCoro::Task<> action) {
        try {
            // A QCoro task can only be moved, and it is spent once awaited, so every check needs a
            // newly made one.
            await(std::move(action));
        } catch (const supabase::SupabaseError& failure) {
            return failure.message();
        }
        return {};
    }
    // Decodes the value fully, so expectations can be written as plain text. A key that is missing
    // gives an empty string, which the paging test uses to recognise a first page.
    static QString query(const HttpRequest& request, const char* key) {
        return QUrlQuery(request.url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    }
    // Gives one "METHOD /path" entry per request in the order sent, without host or query, so one
    // comparison covers which calls were made, how many and in what order.
    std::vector<std::string> calls() const {
        std::vector<std::string> seen;
        for (const HttpRequest& request : transport->requests) {
            seen.push_back(request.method.toStdString() + " " + request.url.path().toStdString());
        }
        return seen;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the transport's lambda reads `answer`, the client gets the clock's address and the
    // transport, and the repository is made from the client, so each comes after what it needs.
    ManualClock clock;
    std::function<supabase::HttpResponse(const HttpRequest&)> answer;
    std::shared_ptr<FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> backend;
    std::unique_ptr<MembershipRepository> repository;
};

// The three cases differ only in how the submit function replies. On 200 the calls are upload and
// record; on 409 and 400 a delete of the uploaded proof follows. The 409 carries an "error" text,
// which becomes the failure message, while the 400 has a null body and so gives the fallback text.
TEST_F(MembershipRepositoryTest, APaymentUploadsItsProofThenRecordsItAndARefusalRemovesTheProof) {
    // The proof's path is user, bill and the current time in milliseconds, with the extension in
    // the case it was given. The first arg() fills %1 and %2 together; the second fills the %3
    // that is left.
    const QString proof = QStringLiteral("%1/%2/%3.PNG").arg(kUserId, kBillId).arg(clock.now().toMSecsSinceEpoch());
    const std::string upload = "POST /storage/v1/object/payment-proofs/" + proof.toStdString();
    const std::string record = "POST /functions/v1/submit-member-payment";
    const std::string remove = "DELETE /storage/v1/object/payment-proofs";
    struct Case {
        int status;
        Json body;
        QString failure;
        std::vector<std::string> calls;
    } const cases[] = {
        {200, Json{{"submission_id", "s-1"}}, "", {upload, record}},
        {409, Json{{"error", "That bill already has a payment awaiting review."}, {"code", "awaiting_review"}},
         "That bill already has a payment awaiting review.", {upload, record, remove}},
        {400, nullptr, "Payment submission failed", {upload, record, remove}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        transport->requests.clear();
        // Storage requests succeed in each case, both the upload and the delete, so a failure here
        // can come only from recording the payment.
        answer = [&](const HttpRequest& request) {
            return request.url.path().contains(u"functions") ? jsonReply(c.status, c.body) : jsonReply(200, Json{{"Key", "k"}});
        };
        const Money amount = Money::ofMinor(149950, QStringLiteral("PHP"));
        EXPECT_EQ(failureOf(repository->submitPayment(amount, kBillId, QStringLiteral("PNG"), "bytes", QStringLiteral(" 0123 "))), c.failure);
        EXPECT_EQ(calls(), c.calls);
        // Stops the test before the index below could run past the end of the list.
        ASSERT_GE(transport->requests.size(), 2u);
        // The body is compared as text, so the order of its keys counts too. 149950 minor units
        // are sent as 1499.5, and " 0123 " loses its spaces but keeps its leading zero, since the
        // reference is sent as a string.
        EXPECT_EQ(transport->requests[1].body.toStdString(),
                  QStringLiteral(R"({"bill_id":"%1","amount":1499.5,"reference_number":"0123","proof_path":"%2"})").arg(kBillId, proof).toStdString());
        // Only the two refused cases get to a third request. The delete's URL names just the
        // bucket, so the proof to remove has to be looked for in the body.
        if (transport->requests.size() == 3) {
            EXPECT_EQ(Json::parse(transport->requests[2].body.toStdString())["prefixes"], Json::array({proof.toStdString()}));
        }
    }

    // A failed upload records nothing.
    transport->requests.clear();
    // This refusal answers every request, but the upload is the first one and ends the flow: the
    // single expected call below shows neither a record nor a delete after it.
    answer = [](const HttpRequest&) { return jsonReply(403, Json{{"statusCode", "403"}, {"error", "Unauthorized"}, {"message", "denied"}}); };
    EXPECT_FALSE(failureOf(repository->submitPayment(Money::zero("PHP"), kBillId, "jpg", "b", "1")).isEmpty());
    EXPECT_EQ(calls(), std::vector<std::string>{"POST /storage/v1/object/payment-proofs/" +
                                                QStringLiteral("%1/%2/%3.jpg").arg(kUserId, kBillId).arg(clock.now().toMSecsSinceEpoch()).toStdString()});
}

// Each call is made three times: accepted, refused with an "error" text, and failed with a null
// body. The refusal must show the backend's own words, the null body the fallback for that kind of
// call.
TEST_F(MembershipRepositoryTest, ReviewsAndNewMembersGoToTheirFunctionsAndShowTheRefusalText) {
    // Holds a function that makes the task, not the task itself, because each case awaits its call
    // three times.
    struct Case {
        std::function<QCoro::Task<>()> call;
        const char* path;
        const char* body;
        QString fallback;
    } const cases[] = {
        {[&] { return repository->reviewPayment("s-1", true); }, "/functions/v1/approve-member-payment",
         R"({"submission_id":"s-1","note":null})", "Payment review failed"},
        {[&] { return repository->reviewPayment("s-1", false); }, "/functions/v1/reject-member-payment",
         R"({"submission_id":"s-1","note":null})", "Payment review failed"},
        {[&] { return repository->createMember(" a@b.co ", " Ana ", " pass word "); }, "/functions/v1/create-member",
         R"({"full_name":"Ana","email":"a@b.co","password":" pass word "})", "Member creation failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        transport->requests.clear();
        answer = [](const HttpRequest&) { return jsonReply(200, Json{{"success", true}}); };
        EXPECT_EQ(failureOf(c.call()), "");
        // Checked before the two failing calls below, which add requests of their own to the same
        // list.
        ASSERT_EQ(transport->requests.size(), 1u);
        EXPECT_EQ(transport->requests[0].url.path(), c.path);
        // The member's name and email are trimmed, but " pass word " keeps its outer spaces, since
        // they are part of the password. A review without a reason sends an explicit null note.
        EXPECT_EQ(transport->requests[0].body, c.body);
        answer = [](const HttpRequest&) { return jsonReply(409, Json{{"error", "That payment has already been reviewed."}}); };
        EXPECT_EQ(failureOf(c.call()), "That payment has already been reviewed.");
        answer = [](const HttpRequest&) { return jsonReply(500, nullptr); };
        EXPECT_EQ(failureOf(c.call()), c.fallback);
    }
}

// Each list is read whole in pages of 1000; the summary counts 1,200 unpaid bills, not 1,000.
TEST_F(MembershipRepositoryTest, TheSummaryCountsEveryRowOfItsFourReads) {
    // Builds count rows for each status, numbered on through the whole list. Ids are padded to six
    // digits so that comparing them as text gives their numeric order: "000999" is below "001000",
    // where "999" would not be below "1000".
    const auto rows = [](std::initializer_list<std::pair<const char*, int>> statuses) {
        Json all = Json::array();
        for (const auto& [status, count] : statuses) {
            for (int i = 0; i < count; ++i) {
                all.push_back(Json{{"status", status}, {"id", QStringLiteral("%1").arg(all.size(), 6, 10, QLatin1Char('0')).toStdString()}});
            }
        }
        return all;
    };
    // One row for each status; the cancelled one must turn up in none of the counts.
    const Json subscriptions = rows({{"active", 1}, {"payment_due", 1}, {"suspended", 1}, {"cancelled", 1}});
    // Unpaid and overdue together make the expected 1,200; the rejected and paid rows must not be
    // counted. The 1,206 rows do not fit one page of 1000, so the read has to go on.
    const Json bills = rows({{"unpaid", 1100}, {"overdue", 100}, {"rejected", 1}, {"paid", 5}});
    const Json payments = rows({{"submitted", 2}, {"under_review", 1}, {"approved", 4}});
    // As the server would: by id from the highest, below the page's "id=lt." bound, "limit" rows.
    answer = [&](const HttpRequest& request) {
        // Drops the three characters "lt." to leave the id alone. The first page has no bound, so
        // this is empty and no row is held back.
        const std::string below = query(request, "id").mid(3).toStdString();
        const int limit = query(request, "limit").toInt();
        const QString path = request.url.path();
        // The last branch is a temporary, which makes the whole expression a value and not a
        // reference to one of the lists; binding it to a const reference keeps that value alive
        // until the lambda returns.
        const Json& all = path.endsWith(u"member_bills")               ? bills
                          : path.endsWith(u"member_subscriptions")     ? subscriptions
                          : path.endsWith(u"bill_payment_submissions") ? payments
                                                                       : rows({{"member", 3}});
        Json page = Json::array();
        // The rows were built with rising ids, so walking backwards gives the highest first. For
        // the bills, page one holds 001205 down to 000206, and the bound "lt.000206" gives the
        // remaining 206 rows.
        for (auto row = all.rbegin(); row != all.rend() && static_cast<int>(page.size()) < limit; ++row) {
            if (below.empty() || (*row)["id"].get<std::string>() < below) {
                page.push_back(*row);
            }
        }
        return jsonReply(200, page);
    };
    const QHash<QString, int> summary = await(repository->adminSummary());
    // Reviews are the two submitted and one under_review payments, 3 in all; the four approved
    // ones are left out. The single payment_due subscription is "due".
    const QHash<QString, int> expected{{"members", 3}, {"active", 1}, {"due", 1}, {"suspended", 1}, {"unpaid", 1200}, {"reviews", 3}};
    EXPECT_EQ(summary, expected);
    const HttpRequest members = transport->sentTo(QStringLiteral("profiles")).front();
    EXPECT_EQ(query(members, "role"), "eq.member");
    EXPECT_EQ(query(members, "deleted_at"), "is.null") << "a deleted member is no member";
    // Two reads, of 1000 and 206 rows: the second page is short, so no third is asked for.
    EXPECT_EQ(transport->sentTo(QStringLiteral("member_bills")).size(), 2u);
}

// `answer` stays unset, so each read gets an empty list and ends after one request. Every order
// has the id as its second key, which settles the place of rows whose first key is equal.
TEST_F(MembershipRepositoryTest, ReadsAskForTheirColumnsAndOrder) {
    struct Case {
        std::function<QCoro::Task<Json>()> read;
        const char* path;
        const char* select;
        const char* order;
    } const cases[] = {
        {[&] { return repository->myBills(); }, "/rest/v1/member_bills", "*,subscription_plans(name),bill_payment_submissions(*)",
         "created_at.desc.nullslast,id.desc.nullslast"},
        {[&] { return repository->plans(); }, "/rest/v1/subscription_plans", "*", "price.asc.nullslast,id.desc.nullslast"},
        {[&] { return repository->privateLeads(); }, "/rest/v1/leads",
         "id,notes,call_status,created_at,contact:contacts!inner(full_name,phone_primary_e164,email)",
         "created_at.desc.nullslast,id.desc.nullslast"},
        {[&] { return repository->payments(); }, "/rest/v1/bill_payment_submissions",
         "*,member_bills(bill_number,amount,due_date,member_id),profiles!bill_payment_submissions_member_id_fkey(full_name,email)",
         "submitted_at.desc.nullslast,id.desc.nullslast"},
        {[&] { return repository->members(); }, "/rest/v1/profiles", "id,full_name,email,contact_number,address,created_at",
         "created_at.desc.nullslast,id.desc.nullslast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        transport->requests.clear();
        await(c.read());
        ASSERT_EQ(transport->requests.size(), 1u);
        EXPECT_EQ(transport->requests[0].url.path(), c.path);
        // Spaces are removed before comparing, so the column list may be laid out freely in the
        // code; the order is compared exactly as sent.
        EXPECT_EQ(query(transport->requests[0], "select").remove(u' '), c.select);
        EXPECT_EQ(query(transport->requests[0], "order").toStdString(), c.order);
    }
}

TEST_F(MembershipRepositoryTest, SavingTheGcashAccountInsertsItOnceThenUpdatesThatRow) {
    // The settings row the server holds, null for none. The lambda below refers to it, so
    // assigning it later changes what the next GET returns.
    Json current = nullptr;
    answer = [&](const HttpRequest& request) {
        if (request.method == "GET") {
            return current.is_null() ? jsonReply(200, Json::array()) : jsonReply(200, Json::array({current}));
        }
        return jsonReply(201, Json::array());
    };
    // Saving first reads the current row, then writes, which makes two requests. With no row found
    // the write is a POST.
    await(repository->savePaymentSettings(" Ana Cruz ", " 0917 ", " Pay here "));
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_EQ(transport->requests[1].method, "POST");
    const Json first = Json::parse(transport->requests[1].body.toStdString());
    EXPECT_EQ(first["account_name"], "Ana Cruz");
    EXPECT_EQ(first["account_number"], "0917");
    EXPECT_EQ(first["uploaded_by"], kUserId.toStdString());
    EXPECT_EQ(first["updated_at"], "2026-03-05T15:00:00.000Z");

    // With a row in place the same call must become a PATCH limited to that id. The clock is moved
    // on a minute to show that updated_at is the time of this save, 15:01, and not that of the
    // first.
    current = Json{{"id", "g-1"}, {"payment_method", "gcash"}};
    transport->requests.clear();
    clock.advance(std::chrono::minutes(1));
    await(repository->savePaymentSettings("Ana", "0917", ""));
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_EQ(transport->requests[1].method, "PATCH");
    EXPECT_EQ(query(transport->requests[1], "id"), "eq.g-1");
    EXPECT_EQ(Json::parse(transport->requests[1].body.toStdString())["updated_at"], "2026-03-05T15:01:00.000Z");
}

// The member's providers are read again for another signed-in user; the administration's are kept.
Profile member(const char* id) {
    Profile::Fields fields;
    fields.id = QString::fromLatin1(id);
    return Profile(fields);
}

// Bills depend on who is signed in and plans do not. After the profile changes from member-a to
// member-b, the bills must have been read twice and the plans still once.
TEST_F(MembershipRepositoryTest, MemberRowsAreReadAgainForAnotherUser) {
    // Empty until the stream provider below is first built and stores its sink here; the test uses
    // it later to sign in a second user.
    std::optional<state::StreamSink<std::optional<Profile>>> signedIn;
    const state::StreamProvider<std::optional<Profile>> user{
        "testUser", [&](state::Ref&, state::StreamSink<std::optional<Profile>> sink) {
            signedIn.emplace(sink);
            sink.add(member("member-a"));
        }, state::global};
    // The shared_ptr has a deleter that does nothing, because the fixture's unique_ptr owns the
    // repository and a second owner would delete it twice. The profile override watches `user`, so
    // a new stream value rebuilds it; before the first value it reads as nobody signed in.
    state::ProviderContainer container({
        state::overrideWithValue(membershipRepositoryProvider, std::shared_ptr<MembershipRepository>(repository.get(), [](auto*) {})),
        state::overrideWith(currentProfileProvider,
                            [&](state::Ref& ref) { return ref.watch(user).valueOrNull().value_or(std::nullopt); }),
    });
    const auto readsOf = [&](const QString& table) { return transport->sentTo(table).size(); };
    std::optional<state::AsyncValue<Json>> bills;
    std::optional<state::AsyncValue<Json>> plans;
    // Both subscriptions are kept in variables so that the providers stay listened to until the
    // test ends; being declared after the container, they are released before it.
    auto billsSubscription = container.listen(memberBillsProvider, [&](const state::AsyncValue<Json>& v) { bills = v; }, true);
    auto plansSubscription = container.listen(membershipPlansProvider, [&](const state::AsyncValue<Json>& v) { plans = v; }, true);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return bills && bills->hasValue() && plans && plans->hasValue(); }));
    EXPECT_EQ(readsOf("member_bills"), 1u);
    EXPECT_EQ(readsOf("subscription_plans"), 1u);

    signedIn->add(member("member-b"));
    // Waits for the second bills read before looking at the plans. Checked straight after the
    // sign-in, the plans' count could be 1 merely because nothing had run yet.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return readsOf("member_bills") == 2u && bills->hasValue(); }));
    EXPECT_EQ(readsOf("subscription_plans"), 1u);
}

}  // namespace
