/*
 * Checks which requests the SMS repository sends and how it reads the replies, with no network
 * involved. A test puts a status and a JSON body into a map keyed by path ending, calls the
 * repository, waits for the coroutine and then inspects the request that the fake transport
 * recorded. The map is read when a request arrives, so a test can change a reply between two
 * calls, and an entry stays in force until it is overwritten. Failures are compared by their text,
 * because that wording is part of what the repository promises.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "features/sms/data/sms_repository.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <QTimeZone>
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

// The body as sent, keys in the order they were written.
std::string bodyOf(const HttpRequest& request) { return Json::parse(request.body.toStdString()).dump(); }

QString param(const HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<none>");
}

// What the repository asks of the backend and how it reads the answers, over a fake transport that
// answers each path from `replies` (an empty list when none is set).
class SmsRepositoryRequests : public ::testing::Test {
protected:
    // The order of the members matters here: the transport must exist before the client options
    // take it, and the client before the repository takes its address. The handler captures
    // `this`, so the fixture must stay where it was built.
    SmsRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{
                      .autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport}),
          repository(&backend) {}

    // Matching on the end of the path lets the key `/send-sms` answer `/functions/v1/send-sms`.
    // The map is walked in key order and the first match wins, so avoid two keys where one is the
    // ending of the other.
    supabase::HttpResponse answer(const HttpRequest& request) {
        for (const auto& [suffix, reply] : replies) {
            if (request.url.path().endsWith(suffix)) {
                return jsonReply(reply.first, reply.second);
            }
        }
        return jsonReply(200, Json::array());
    }

    // Path ending to status and body. Declared before the transport, so it is destroyed after it
    // and the handler never outlives the map it reads.
    std::map<QString, std::pair<int, Json>> replies;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    SmsRepository repository;
};

TEST_F(SmsRepositoryRequests, SendWritesOnlyTheGivenKeysInOrder) {
    replies[QStringLiteral("/send-sms")] = {200, Json{{"sent", 1}}};
    // 14:30 at an offset of 8 * 3600 seconds is 06:30 UTC, which is the `2026-03-07T06:30:00Z`
    // expected in the second case.
    const QDateTime manilaAfternoon(QDate(2026, 3, 7), QTime(14, 30), QTimeZone(8 * 3600));
    SmsMessage failed;
    failed.toNumber = QStringLiteral("+14155550100");
    failed.body = QStringLiteral("Hi again");
    // A null sender, as opposed to the `std::nullopt` of the first case: the retry must write it
    // as an empty string, while a sender that was not given leaves the key out.
    failed.fromNumber = QString();
    failed.mediaUrls = {QStringLiteral("https://x.test/a.png")};
    const struct {
        const char* name;
        // A plain function pointer holds only lambdas without captures, so the repository, the
        // message and the time are passed in as arguments.
        QCoro::Task<SendResult> (*send)(const SmsRepository&, const SmsMessage&, const QDateTime&);
        const char* body;
    } cases[] = {
        {"to and body only; an empty media list is left out",
         [](const SmsRepository& r, const SmsMessage&, const QDateTime&) {
             return r.send(QStringLiteral("+14155550100"), QStringLiteral(" hi  "), std::nullopt, {});
         },
         R"({"to":"+14155550100","body":" hi  "})"},
        {"every key, the schedule in UTC",
         [](const SmsRepository& r, const SmsMessage&, const QDateTime& at) {
             return r.send(QStringLiteral("+14155550100"), QStringLiteral("See you"), QStringLiteral("+14155550999"),
                           {QStringLiteral("https://x.test/a.png")}, at);
         },
         R"({"to":"+14155550100","from_number":"+14155550999","body":"See you","media_urls":["https://x.test/a.png"],"scheduled_for":"2026-03-07T06:30:00Z"})"},
        {"retry of a message with an empty sender still names it, without a schedule",
         [](const SmsRepository& r, const SmsMessage& m, const QDateTime&) { return r.retry(m); },
         R"({"to":"+14155550100","from_number":"","body":"Hi again","media_urls":["https://x.test/a.png"]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(await(c.send(repository, failed, manilaAfternoon)).sent, 1) << c.name;
        const HttpRequest& request = transport->requests.back();
        EXPECT_TRUE(request.url.path().endsWith(QStringLiteral("/functions/v1/send-sms"))) << c.name;
        // Comparing the dumped text makes an extra key, a missing key or a changed order fail, not
        // only a wrong value.
        EXPECT_EQ(bodyOf(request), c.body) << c.name;
    }
}

TEST_F(SmsRepositoryRequests, SendReadsTheReplyAndRefusals) {
    // Builds a new request at each call, so every `send()` below meets the reply that was set just
    // before it.
    const auto send = [this] { return repository.send(QStringLiteral("+14155550100"), QStringLiteral("x")); };
    replies[QStringLiteral("/send-sms")] = {200, Json("accepted")};
    EXPECT_EQ(await(send()), SendResult{}) << "a reply that is no object counts nothing";

    // A blocked message comes back with status 200, so the call itself succeeds and the reason has
    // to be read from the entry in `results`.
    replies[QStringLiteral("/send-sms")] = {
        200,
        Json::parse(
            R"({"sent": 0, "blocked": 1, "results": [{"status": "blocked", "reason": "On the Do Not Call list"}]})")};
    EXPECT_EQ(await(send()).firstBlockedReason(), QStringLiteral("On the Do Not Call list"));

    // A refusal can arrive as an error status or as a 200 whose body has an `error` key. Both must
    // fail the call with the server's own wording.
    replies[QStringLiteral("/send-sms")] = {403, Json{{"error", "You cannot send from that number."}}};
    EXPECT_EQ(failureOf(send()), "You cannot send from that number.");
    replies[QStringLiteral("/send-sms")] = {200, Json{{"error", "Message body is required."}}};
    EXPECT_EQ(failureOf(send()), "Message body is required.");
}

TEST_F(SmsRepositoryRequests, ThreadSearchLooksInTheNumberFromThreeDigits) {
    // Fewer than three digits search the preview, three or more search the number, and the two are
    // not combined. ` 42 ` has two digits, so its trimmed text goes to the preview; `Room 101` has
    // three, so the word is dropped and only `101` is sought. Blank text counts as no search.
    const struct {
        std::optional<QString> search;
        // The outer stars are the wildcards of the `ilike` filter, while a typed `%` or `_` is
        // escaped to stand for itself: `50%_off` is sent as `*50\%\_off*`.
        const char* preview;  // the preview condition, or none
        const char* number;   // the contact number condition, or none
    } cases[] = {
        {std::nullopt, nullptr, nullptr},
        {QStringLiteral("  \t "), nullptr, nullptr},
        {QStringLiteral(" 42 "), "ilike.*42*", nullptr},
        {QStringLiteral(" Ann Lee "), "ilike.*Ann Lee*", nullptr},
        {QStringLiteral("50%_off"), "ilike.*50\\%\\_off*", nullptr},
        {QStringLiteral("555"), nullptr, "ilike.*555*"},
        {QStringLiteral("(415) 555-01"), nullptr, "ilike.*41555501*"},
        {QStringLiteral("Room 101"), nullptr, "ilike.*101*"},
    };
    for (const auto& c : cases) {
        await(repository.threads(c.search));
        const HttpRequest& request = transport->requests.back();
        const std::string label = c.search.value_or(QStringLiteral("<none>")).toStdString();
        // Both parameters are checked in every case, so a condition that lands on the wrong column
        // fails as well as one that is missing.
        EXPECT_EQ(param(request, QStringLiteral("last_message_preview")), c.preview ? c.preview : "<none>") << label;
        EXPECT_EQ(param(request, QStringLiteral("contact_number")), c.number ? c.number : "<none>") << label;
        // The id as second key gives conversations with the same time a fixed order, so a page
        // boundary between them neither repeats nor skips one.
        EXPECT_EQ(param(request, QStringLiteral("order")), "last_message_at.desc.nullslast,id.desc.nullslast");
        EXPECT_EQ(param(request, QStringLiteral("limit")), "1000") << "every conversation, a page at a time";
        // The constant contains spaces that are not sent, so they are taken out before comparing.
        EXPECT_EQ(param(request, QStringLiteral("select")),
                  QString::fromLatin1(SmsRepository::kThreadSelect).remove(u' '));
    }
}

TEST_F(SmsRepositoryRequests, ThreadForNumberNormalisesAndNeverFails) {
    EXPECT_FALSE(await(repository.threadForNumber(QStringLiteral("call me"))));
    EXPECT_TRUE(transport->requests.empty()) << "text that is no number asks nothing";

    replies[QStringLiteral("/sms_threads")] = {
        200, Json::parse(R"([{"id": "t1", "our_number": "+14155550999", "contact_number": "+14155552671"}])")};
    // The ten digits must go out as `+14155552671`, since the `eq.` filter matches only the exact
    // stored form.
    const auto found = await(repository.threadForNumber(QStringLiteral("(415) 555-2671")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "t1");
    const HttpRequest& request = transport->requests.back();
    EXPECT_EQ(param(request, QStringLiteral("contact_number")), "eq.+14155552671");
    EXPECT_EQ(param(request, QStringLiteral("order")), "last_message_at.desc.nullslast");
    EXPECT_EQ(param(request, QStringLiteral("limit")), "1");

    // A server error gives an empty result instead of a failed await, so a caller cannot tell it
    // from a number that has no conversation.
    replies[QStringLiteral("/sms_threads")] = {500, Json{{"message", "boom"}}};
    EXPECT_FALSE(await(repository.threadForNumber(QStringLiteral("+14155552671"))));
    replies[QStringLiteral("/rpc/mark_thread_read")] = {404, Json{{"message", "gone"}}};
    // An exception leaving this await would fail the test, so a 404 must be swallowed by
    // `markRead`. The body check that follows shows that the request was still made.
    await(repository.markRead(QStringLiteral("t1")));
    EXPECT_EQ(bodyOf(transport->requests.back()), R"({"p_thread_id":"t1"})");
}

TEST_F(SmsRepositoryRequests, DeletesFailWhenNoRowWent) {
    const struct {
        const char* name;
        QCoro::Task<> (*remove)(const SmsRepository&);
        // The cancel carries `eq.scheduled`, so a message that has left that state in the meantime
        // matches no row and is kept. The plain delete has no such condition.
        const char* status;
        const char* notDeleted;
    } cases[] = {
        {"delete", [](const SmsRepository& r) { return r.deleteMessage(QStringLiteral("m1")); }, "<none>",
         "The message was not deleted. The database delete permission is not active yet."},
        {"cancel", [](const SmsRepository& r) { return r.cancelScheduled(QStringLiteral("m1")); }, "eq.scheduled",
         "That message is no longer scheduled. It may have been sent already."},
    };
    for (const auto& c : cases) {
        // The inner braces make one object inside the array: a single deleted row, which the
        // repository takes as success.
        replies[QStringLiteral("/sms_logs")] = {200, Json::array({{{"id", "m1"}}})};
        EXPECT_EQ(failureOf(c.remove(repository)), "") << c.name;
        const HttpRequest& request = transport->requests.back();
        EXPECT_EQ(request.method, "DELETE") << c.name;
        EXPECT_EQ(param(request, QStringLiteral("id")), "eq.m1") << c.name;
        EXPECT_EQ(param(request, QStringLiteral("status")), c.status) << c.name;
        EXPECT_EQ(param(request, QStringLiteral("select")), "id") << c.name;

        // A delete that matches nothing is still a 200, only with an empty list. The repository
        // must look at the returned rows and raise its own message, or the user would be told of a
        // deletion that did not happen.
        replies[QStringLiteral("/sms_logs")] = {200, Json::array()};
        EXPECT_EQ(failureOf(c.remove(repository)), c.notDeleted) << c.name;
    }
}

TEST_F(SmsRepositoryRequests, SavingATemplateChecksTheCategoryAndListsItsVariables) {
    const Json saved =
        Json::parse(R"({"id": "t9", "name": "Reminder", "category": "reminder", "body": "x", "is_active": true})");
    replies[QStringLiteral("/sms_templates")] = {200, saved};
    // `first_name` occurs twice with different spacing inside the braces. It is listed once, in
    // order of first use, while the body is sent exactly as typed.
    const QString body = QStringLiteral("Hi {{first_name}}, see you {{ appointment_date }}, {{  first_name }}!");
    EXPECT_EQ(await(repository.saveTemplate(std::nullopt, QStringLiteral("  Reminder "), QStringLiteral("reminder"),
                                            body, std::nullopt, true))
                  .id,
              "t9");
    ASSERT_EQ(transport->requests.size(), 1u) << "an unlinked template needs no check";
    EXPECT_EQ(transport->requests[0].method, "POST");
    // The name is trimmed, and the category and creator are written as null rather than left out,
    // unlike the optional keys of `send`.
    EXPECT_EQ(
        bodyOf(transport->requests[0]),
        R"({"name":"Reminder","category":"reminder","body":"Hi {{first_name}}, see you {{ appointment_date }}, {{  first_name }}!","booking_category_id":null,"variables":["first_name","appointment_date"],"is_active":true,"created_by":null})");

    // Editing a linked active template: the check leaves the template itself out and names the other.
    transport->requests.clear();
    replies[QStringLiteral("/sms_templates")] = {200, Json::array({{{"name", "Dental confirm"}}})};
    EXPECT_EQ(
        failureOf(repository.saveTemplate(QStringLiteral("t9"), QStringLiteral("Reminder"), QStringLiteral("custom"),
                                          QStringLiteral("x"), QStringLiteral("c1"), true)),
        "\"Dental confirm\" is already the active confirmation text for that category. Deactivate it first, or "
        "unlink this one.");
    // A single request shows that the conflict stops the save before anything is written.
    ASSERT_EQ(transport->requests.size(), 1u);
    const HttpRequest& check = transport->requests[0];
    EXPECT_EQ(param(check, QStringLiteral("booking_category_id")), "eq.c1");
    EXPECT_EQ(param(check, QStringLiteral("is_active")), "eq.true");
    EXPECT_EQ(param(check, QStringLiteral("id")), "neq.t9");

    // Inactive: no check, an update of that row.
    transport->requests.clear();
    replies[QStringLiteral("/sms_templates")] = {200, saved};
    await(repository.saveTemplate(QStringLiteral("t9"), QStringLiteral("Reminder"), QStringLiteral("custom"),
                                  QStringLiteral("x"), QStringLiteral("c1"), false));
    // The check and the save use the same path, so a check that should not happen would show up
    // here as a second request.
    ASSERT_EQ(transport->requests.size(), 1u);
    EXPECT_EQ(transport->requests[0].method, "PATCH");
    EXPECT_EQ(param(transport->requests[0], QStringLiteral("id")), "eq.t9");
}

TEST_F(SmsRepositoryRequests, SendableNumbersAreSharedOrTheUsersOwn) {
    // The fake applies no filter, so the repository itself has to drop the number assigned to
    // `other`. The two that remain keep the order of the reply, 0200 before 0100, because sorting
    // is left to the `order` parameter.
    replies[QStringLiteral("/phone_numbers")] = {200, Json::parse(R"([
        {"phone_number": "+14155550300", "assigned_user_id": "other"},
        {"phone_number": "+14155550200", "assigned_user_id": null},
        {"phone_number": "+14155550100", "assigned_user_id": "me"}])")};
    EXPECT_EQ(await(repository.sendableNumbers(QStringLiteral("me"))),
              (QStringList{QStringLiteral("+14155550200"), QStringLiteral("+14155550100")}));
    const HttpRequest& request = transport->requests.back();
    EXPECT_EQ(param(request, QStringLiteral("status")), "eq.active");
    EXPECT_EQ(param(request, QStringLiteral("supports_sms")), "eq.true");
    EXPECT_EQ(param(request, QStringLiteral("order")), "phone_number.asc.nullslast");
}

}  // namespace
}  // namespace zelmo
