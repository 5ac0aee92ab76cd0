/*
 * The repository is run here against a fake transport that records requests and answers from a
 * table of canned replies, so no server is needed. Tests set a reply for a path ending, call the
 * repository, then check the recorded method, query and body, or how the reply turned into
 * contacts, a timeline or a failure message. A path without a canned reply answers 200 with an
 * empty list. Replies must be set before the call they are meant for, and tests that count
 * requests clear the record between steps.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "base/manual_clock.h"
#include "core/errors/app_failure.h"
#include "features/contacts/data/contact_repository.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace zelmo {
namespace {

using test::failureOf;

using namespace std::chrono_literals;
using supabase::HttpRequest;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using zelmo::testing::await;

// The value of query parameter `key` as the server reads it; "<none>" when absent.
QString param(const HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<none>");
}

// Parsing throws on a body that is not JSON, so such a request fails the test.
Json bodyOf(const HttpRequest& request) { return Json::parse(request.body.toStdString()); }

// The text goes in as it is, so this helper suits only searches without characters that need
// escaping.
QString orOfTexts(const QString& text) {
    return QStringLiteral(R"((full_name.ilike."*%1*",company.ilike."*%1*",email.ilike."*%1*"))").arg(text);
}

// The digits are looked for in the three number columns, while the text as typed is looked for in
// the name only; company and email are left out. The two-argument arg() fills both in one pass, so
// a "%1" inside the digits or text would not be replaced again.
QString orOfDigits(const QString& digits, const QString& text) {
    return QStringLiteral(R"((phone_primary_e164.ilike."*%1*",phone_mobile_e164.ilike."*%1*",)"
                          R"(phone_alt_e164.ilike."*%1*",full_name.ilike."*%2*"))")
        .arg(digits, text);
}

class ContactRepositoryRequests : public ::testing::Test {
protected:
    // The members build on each other in declaration order: the client takes the transport, and
    // the repository points to the client. No session is stored and nobody signs in, which is why
    // user ids in the bodies below are null.
    ContactRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          repository(&backend) {}

    // The reply for a path ending in `suffix`: a status and a body.
    void reply(const QString& suffix, int status, Json body) { replies[suffix] = {status, std::move(body)}; }

    // The first matching suffix in key order wins, so two suffixes that both fit one path should
    // not be registered together.
    supabase::HttpResponse answer(const HttpRequest& request) {
        for (const auto& [suffix, reply] : replies) {
            if (request.url.path().endsWith(suffix)) {
                return jsonReply(reply.first, reply.second);
            }
        }
        return jsonReply(200, Json::array());
    }

    // Registering a suffix again replaces its reply, which the tests use to move from a failing
    // answer to a good one.
    std::map<QString, std::pair<int, Json>> replies;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    ContactRepository repository;
};

// The cases pin down the rule: at least three digits 0-9 and at most four other characters make a
// digit search. "abcd555" is just inside and "abcde555" just outside; "555" is enough and "55" is
// not. Blank input gives no filter.
TEST(ContactSearch, DigitsOrTextDecidesWhereTheSearchLooks) {
    const struct {
        const char* search;
        QString orFilter;  // empty: no search at all
    } cases[] = {
        {"   ", {}},
        {"", {}},
        {"  Ada Lovelace ", orOfTexts("Ada Lovelace")},
        {"(212) 555-0107", orOfDigits("2125550107", "(212) 555-0107")},  // 4 other characters
        {"+1 (212) 555-0107", orOfTexts("+1 (212) 555-0107")},           // 6 other characters
        {"12 Main Street", orOfTexts("12 Main Street")},                  // 2 digits
        {"555", orOfDigits("555", "555")},
        {"55", orOfTexts("55")},
        {"ab555", orOfDigits("555", "ab555")},
        {"abcd555", orOfDigits("555", "abcd555")},
        {"abcde555", orOfTexts("abcde555")},
        {"\u0661\u0662\u0663\u0664", orOfTexts("\u0661\u0662\u0663\u0664")},  // digits of another script are not 0-9
    };
    for (const auto& c : cases) {
        const auto filter = ContactRepository::searchFilter(QString::fromUtf8(c.search));
        if (c.orFilter.isEmpty()) {
            EXPECT_FALSE(filter) << c.search;
            continue;
        }
        // Asserted rather than expected, because the next line dereferences the filter.
        ASSERT_TRUE(filter) << c.search;
        EXPECT_EQ(filter->toParam(), std::pair(QStringLiteral("or"), c.orFilter)) << c.search;
    }
    // Pattern characters are escaped, so they match themselves.
    EXPECT_EQ(ContactRepository::searchFilter(QStringLiteral("5%_"))->toParam().second,
              QStringLiteral(R"((full_name.ilike."*5\\%\\_*",company.ilike."*5\\%\\_*",email.ilike."*5\\%\\_*"))"));
}

TEST_F(ContactRepositoryRequests, ListCombinesStatusTagAndSearch) {
    await(repository.list({.search = "ada", .status = ContactStatus::archived, .tag = "a,b} \"x\""}));
    const HttpRequest sent = transport->sentTo("/rest/v1/contacts").back();
    EXPECT_EQ(sent.method, "GET");
    // The client sends the column list without its spaces, so they are removed from the expected
    // value too.
    EXPECT_EQ(param(sent, "select"), QString::fromLatin1(Contact::kSelect).remove(QLatin1Char(' ')));
    EXPECT_EQ(param(sent, "status"), "eq.archived");
    // "cs" is the contains operator. The tag is wrapped in quotes and its own quotes get
    // backslashes, so the comma and the brace stay inside one array element.
    EXPECT_EQ(param(sent, "tags"), R"(cs.{"a,b} \"x\""})");
    EXPECT_EQ(param(sent, "or"), orOfTexts("ada"));
    // The id breaks ties between equal names. Without it, rows with the same name could change
    // places between pages and be repeated or skipped.
    EXPECT_EQ(param(sent, "order"), "full_name.asc.nullslast,id.desc.nullslast") << "names A to Z, in pages";
    EXPECT_EQ(param(sent, "limit"), "1000");

    await(repository.list({}));
    const HttpRequest plain = transport->sentTo("/rest/v1/contacts").back();
    // Unused filters must be left out altogether; an empty value sent in their place would still
    // be a condition.
    for (const char* key : {"status", "tags", "or"}) {
        EXPECT_EQ(param(plain, key), "<none>") << key;
    }
}

TEST_F(ContactRepositoryRequests, ListFailuresAreAppFailures) {
    // The second row has a string where a list of tags belongs. One bad row fails the whole list,
    // so the good first row is not returned alone.
    reply("/contacts", 200, Json::array({Json{{"id", "c1"}, {"full_name", "Ada"}}, Json{{"id", "c2"}, {"tags", "vip"}}}));
    EXPECT_EQ(failureOf(repository.list({})), "Something went wrong. Please try again.") << "a row that does not fit";
    reply("/contacts", 500, Json{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}});
    EXPECT_FALSE(failureOf(repository.list({})).isEmpty());
    // A row with only an id and a name is enough; the other columns may be absent.
    reply("/contacts", 200, Json::array({Json{{"id", "c1"}, {"full_name", "Ada"}}}));
    const std::vector<Contact> contacts = await(repository.list({}));
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0].fullName, "Ada");
}

TEST_F(ContactRepositoryRequests, TagsAreDistinctSortedByCodeAndEmptyOnAnyFailure) {
    reply("/rpc/contact_tags", 200, Json::array({"vip", "lead", "VIP", "vip", "Zed", "_x"}));
    // Sorting by character code puts capitals before the underscore and the underscore before
    // small letters. "vip" was sent twice and appears once, while "VIP" counts as a different tag.
    EXPECT_EQ(await(repository.tags()), QStringList({"VIP", "Zed", "_x", "lead", "vip"}));
    EXPECT_EQ(transport->requests.back().method, "POST");
    // A server error, a reply that is an object and a null reply all give an empty list. Unlike
    // list(), tags() reports no failure to its caller.
    for (const auto& [status, body] : std::vector<std::pair<int, Json>>{
             {500, Json{{"code", "XX000"}, {"message", "boom"}}}, {200, Json{{"tags", "vip"}}}, {200, nullptr}}) {
        reply("/rpc/contact_tags", status, body);
        EXPECT_EQ(await(repository.tags()), QStringList()) << body.dump();
    }
    transport->handler = nullptr;  // the network itself fails
    EXPECT_EQ(await(repository.tags()), QStringList());
}

TEST_F(ContactRepositoryRequests, ByIdGivesNoneForNoRow) {
    // No reply is set for contacts yet, so the default empty list stands for "no such row".
    EXPECT_EQ(await(repository.byId("c9")), std::nullopt);
    EXPECT_EQ(param(transport->requests.back(), "id"), "eq.c9");
    reply("/contacts", 200, Json::array({Json{{"id", "c9"}, {"full_name", "Ida"}}}));
    const std::optional<Contact> found = await(repository.byId("c9"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fullName, "Ida");
}

TEST_F(ContactRepositoryRequests, TimelineReadsAllThreeAtOnceAndMergesNewestFirst) {
    ManualClock clock;
    transport->clock = &clock;
    // With a manual clock the latency passes only when the test advances it, so the answers stay
    // held back until then.
    transport->latency = 100ms;
    reply("/call_logs", 200,
          Json::array({Json{{"id", "r1"}, {"status", "completed"}, {"started_at", "2026-03-05T10:00:00Z"}},
                       Json{{"id", "r2"}, {"status", "busy"}, {"started_at", "2026-03-05T08:00:00Z"}}}));
    reply("/sms_logs", 200, Json::array({Json{{"id", "r3"}, {"direction", "inbound"}, {"body", "hi"}, {"created_at", "2026-03-05T10:00:00Z"}}}));
    // 12:00 at +02:00 is 10:00 UTC, the same moment as the first call and the message. Comparing
    // the time strings instead of the instants would wrongly put this note first.
    reply("/contact_notes", 200,
          Json::array({Json{{"id", "r4"}, {"body", "later"}, {"created_at", "2026-03-05T11:00:00+00:00"}},
                       Json{{"id", "r5"}, {"body", "same moment"}, {"created_at", "2026-03-05T12:00:00+02:00"}}}));

    std::optional<std::vector<TimelineEntry>> entries;
    // The lambda is a coroutine that uses its captures after it is suspended, so the closure is
    // kept in a named variable. Calling a temporary lambda would leave those captures dangling.
    auto run = [&]() -> QCoro::Task<> { entries = co_await repository.timeline("c1"); };
    QCoro::Task<> task = run();
    // No answer can arrive while the clock stands still. Reads done one after another would stop
    // at one request and this wait would time out.
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return transport->requests.size() == 3; }, 2000))
        << "all three are asked for before any answer";
    EXPECT_FALSE(entries.has_value());
    clock.advance(100ms);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return entries.has_value(); }));

    QStringList order;
    for (const TimelineEntry& entry : *entries) {
        order.append(entry.body.value_or(QString()));
    }
    // In UTC the times are 11:00 for "later", 10:00 for the next three and 08:00 for "Busy", so
    // the three in the middle show the tie rule.
    EXPECT_EQ(order, QStringList({"later", "Connected", "hi", "same moment", "Busy"}))
        << "newest first; at the same moment calls before messages before notes";
    for (const char* table : {"/call_logs", "/sms_logs", "/contact_notes"}) {
        const HttpRequest sent = transport->sentTo(table).back();
        EXPECT_EQ(param(sent, "contact_id"), "eq.c1") << table;
        EXPECT_EQ(param(sent, "limit"), "1000") << table;
        // The time column differs per table, so only the ending is compared. Newest first together
        // with the limit means that the oldest entries are the ones cut off.
        EXPECT_TRUE(param(sent, "order").endsWith(".desc.nullslast,id.desc.nullslast")) << table;
    }
    // The foreign key name after the exclamation mark tells the server which link to profiles to
    // follow for the agent's name.
    EXPECT_EQ(param(transport->sentTo("/call_logs").back(), "select"),
              "id,direction,status,started_at,duration_seconds,disposition,notes,agent:profiles!call_logs_user_id_fkey(full_name)");
    EXPECT_EQ(param(transport->sentTo("/contact_notes").back(), "select"), "id,body,created_at,author:profiles(full_name)");
}

TEST_F(ContactRepositoryRequests, TimelineFailsWholeOnOneFailedReadOrTime) {
    // The other two reads succeed with empty lists. A partial timeline would look complete, so the
    // failure of one has to reach the caller.
    reply("/sms_logs", 400, Json{{"code", "42P01"}, {"message", "missing"}});
    EXPECT_FALSE(failureOf(repository.timeline("c1")).isEmpty());
    reply("/sms_logs", 200, Json::array());
    // The request succeeds, but the time cannot be parsed, and that fails the timeline as well.
    reply("/contact_notes", 200, Json::array({Json{{"id", "r6"}, {"body", "x"}, {"created_at", "yesterday"}}}));
    EXPECT_EQ(failureOf(repository.timeline("c1")), "Something went wrong. Please try again.");
}

TEST_F(ContactRepositoryRequests, SetDncWritesTheContactThenEachNumberInTurnAndClearsThroughTheServer) {
    Contact contact{"c1", "Ada", std::nullopt, std::nullopt, std::nullopt};
    // Only the primary and alternate numbers have an E.164 form here, so marking makes three
    // requests: one for the contact and one for each number.
    contact.phonePrimaryE164 = "+12125550100";
    contact.phoneAltE164 = "+12125550102";
    contact.status = ContactStatus::archived;

    await(repository.setDnc(contact, true));
    ASSERT_EQ(transport->requests.size(), 3u);
    // This refers into the recorded requests, so it must not be used after they are cleared below.
    const HttpRequest& update = transport->requests[0];
    EXPECT_EQ(update.method, "PATCH");
    EXPECT_EQ(param(update, "id"), "eq.c1");
    EXPECT_EQ(bodyOf(update), Json({{"is_dnc", true}, {"status", "dnc"}}));
    for (int i = 1; i <= 2; ++i) {
        const HttpRequest& upsert = transport->requests[std::size_t(i)];
        EXPECT_EQ(upsert.method, "POST");
        EXPECT_EQ(param(upsert, "on_conflict"), "phone_number");
        // Merging duplicates on phone_number lets a number that is already listed be marked again
        // without a conflict.
        EXPECT_TRUE(supabase::test::headerOf(upsert, "Prefer").contains("resolution=merge-duplicates"));
        EXPECT_EQ(bodyOf(upsert), Json({{"phone_number", i == 1 ? "+12125550100" : "+12125550102"},
                                        {"reason", "Marked do-not-call on the contact record"},
                                        {"source", "manual"},
                                        {"added_by", nullptr}}));
    }

    // Emptying the record lets the next step count and index its own requests from zero.
    transport->requests.clear();
    await(repository.setDnc(contact, false));
    ASSERT_EQ(transport->requests.size(), 1u) << "one procedure clears the flag and takes the numbers off";
    EXPECT_EQ(transport->requests[0].method, "POST");
    EXPECT_TRUE(transport->requests[0].url.path().endsWith(QStringLiteral("/rpc/clear_contact_dnc")));
    EXPECT_EQ(bodyOf(transport->requests[0]), Json({{"p_contact_id", "c1"}}));

    // A failure stops there: the second number is not attempted.
    transport->requests.clear();
    reply("/dnc_list", 403, Json{{"code", "42501"}, {"message", "permission denied for table dnc_list"}});
    EXPECT_FALSE(failureOf(repository.setDnc(contact, true)).isEmpty());
    // The two requests are the contact's update and the refused first number. The contact is
    // therefore already marked when the failure arrives, and calling again is what completes the
    // list.
    EXPECT_EQ(transport->requests.size(), 2u);

    transport->requests.clear();
    // "212" is no complete phone number and no E.164 form is set, so there is nothing to put on
    // the list.
    await(repository.setDnc(Contact{"c2", "No numbers", "212", std::nullopt, std::nullopt}, true));
    EXPECT_EQ(transport->requests.size(), 1u) << "only the contact row without E.164 numbers";
}

TEST_F(ContactRepositoryRequests, SaveSendsTheFormValuesOnly) {
    // The reply is a single object and not a list, in line with the Accept header checked below.
    reply("/contacts", 201, Json{{"id", "new-1"}, {"full_name", "Ada"}, {"phone_primary_e164", "+12125550100"}});
    const ContactRepository::Form form{.fullName = "  Ada  ",
                                       .company = "   ",
                                       .phonePrimary = "(212) 555-0100",
                                       .phoneMobile = "12",
                                       .phoneAlt = "",
                                       .email = " ada@example.com ",
                                       .city = "Paris",
                                       .state = "",
                                       .zip = " 75001",
                                       .source = "Referral",
                                       .status = ContactStatus::active,
                                       .tags = {"vip", " spaced "}};
    const Contact saved = await(repository.save(form));
    EXPECT_EQ(saved.id, "new-1");
    EXPECT_EQ(saved.phonePrimaryE164, "+12125550100");
    const HttpRequest insert = transport->requests.back();
    EXPECT_EQ(insert.method, "POST");
    // Text is trimmed, and blank text becomes null. "(212) 555-0100" is sent in E.164 form, while
    // "12" is too short to be a number and becomes null. Tags are sent untouched, spaces included.
    // The nulls are sent explicitly, so on an edit an emptied field clears its column.
    EXPECT_EQ(bodyOf(insert), Json({{"full_name", "Ada"},
                                    {"company", nullptr},
                                    {"phone_primary", "+12125550100"},
                                    {"phone_mobile", nullptr},
                                    {"phone_alt", nullptr},
                                    {"email", "ada@example.com"},
                                    {"city", "Paris"},
                                    {"state", nullptr},
                                    {"zip", "75001"},
                                    {"source", "Referral"},
                                    {"tags", {"vip", " spaced "}},
                                    {"status", "active"},
                                    {"assigned_user_id", nullptr}}));
    EXPECT_TRUE(supabase::test::headerOf(insert, "Accept").contains("vnd.pgrst.object"));

    // The same form with an id is sent as a PATCH limited to that id instead of an insert.
    ContactRepository::Form edit = form;
    edit.id = "c7";
    edit.assignedUserId = "u3";
    await(repository.save(edit));
    const HttpRequest update = transport->requests.back();
    EXPECT_EQ(update.method, "PATCH");
    EXPECT_EQ(param(update, "id"), "eq.c7");
    EXPECT_EQ(bodyOf(update)["assigned_user_id"], "u3");

    // This reply answers every request to contacts, so the name of the contact holding the number
    // cannot be read either, and the expected message is the general one.
    reply("/contacts", 409, Json{{"code", "23505"}, {"message", "duplicate key value violates unique constraint \"contacts_primary_e164_key\""}});
    EXPECT_EQ(failureOf(repository.save(form)), "A contact with that phone number already exists.");
}

TEST_F(ContactRepositoryRequests, AddNoteTrimsTheBody) {
    await(repository.addNote("c1", "  Prefers mornings \n"));
    const HttpRequest sent = transport->sentTo("/contact_notes").back();
    EXPECT_EQ(sent.method, "POST");
    // The line break at the end is trimmed along with the spaces.
    EXPECT_EQ(bodyOf(sent), Json({{"contact_id", "c1"}, {"user_id", nullptr}, {"body", "Prefers mornings"}}));
}

}  // namespace
}  // namespace zelmo
