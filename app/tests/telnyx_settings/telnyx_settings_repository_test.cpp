/*
 * Checks how Telnyx settings, balance, diagnostics and billing rows are read, written and turned
 * into errors. The record tests call the types directly. The repository tests put a reply under a
 * path with answer, run a repository call to its end, and then compare both the result and the
 * requests the transport recorded. Replies stay in place until the same path is answered again, so
 * later steps of a test build on the earlier ones.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "failure_of.h"

#include "core/errors/row_type_error.h"
#include "features/telnyx_settings/data/telnyx_settings_repository.h"
#include "testing/await.h"

#include "base/manual_clock.h"
#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

#include <QHash>

namespace zelmo {
namespace {

using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// The repository over a fake backend that answers each path from `replies` (200 and an empty list
// when a path has none) and a signed-in user "admin-1".
class TelnyxSettingsRepositoryTest : public ::testing::Test {
protected:
    // The lambda reads `replies` on each request, not once, so a test can change an answer between
    // two calls of the repository.
    TelnyxSettingsRepositoryTest()
        : transport(std::make_shared<FakeTransport>([this](const supabase::HttpRequest& request) {
              // Only the path is looked up: a GET and a PATCH on the same table get the same
              // reply, and filters in the query have no effect on the rows sent back.
              const auto found = replies.constFind(request.url.path());
              return found == replies.constEnd() ? jsonReply(200, Json::array()) : jsonReply(found->first, found->second);
          })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = supabase::test::storedSession(QStringLiteral("admin-1"), clock),
                                          .clock = &clock, .transport = transport}),
          repository(backend) {
        await(backend.auth().initialize());
        // Drops whatever signing in may have sent, so that paths and last see the repository's
        // requests alone.
        transport->requests.clear();
    }

    void answer(const QString& path, Json body, int status = 200) { replies.insert(path, {status, std::move(body)}); }
    // Needs at least one recorded request, since back on an empty list is undefined.
    const supabase::HttpRequest& last() const { return transport->requests.back(); }
    QStringList paths() const {
        QStringList list;
        for (const auto& request : transport->requests) {
            list.append(QString::fromUtf8(request.method) + QLatin1Char(' ') + request.url.path());
        }
        return list;
    }

    // Declaration order matters here: the transport's lambda uses `replies`, the backend uses the
    // clock and the transport, and the repository uses the backend. Members are built from top to
    // bottom and destroyed in reverse, so each outlives its users.
    ManualClock clock;
    QHash<QString, std::pair<int, Json>> replies;
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    TelnyxSettingsRepository repository;
};

const QString kRow = QStringLiteral("/rest/v1/telnyx_settings");
const QString kDiagnostics = QStringLiteral("/functions/v1/telnyx-diagnostics");

TEST(TelnyxSettingsRecord, ReadsDefaultsCutsTheRetentionAndWritesTwelveKeys) {
    const TelnyxSettings defaults = TelnyxSettings::fromMap(Json::object());
    EXPECT_EQ(defaults, TelnyxSettings{});
    EXPECT_FALSE(defaults.recordingEnabled);
    EXPECT_TRUE(defaults.recordingAnnouncement && defaults.quietHoursEnabled);
    EXPECT_EQ(defaults.recordingRetentionDays, 90);
    EXPECT_EQ(defaults.dlcStatus, "not_registered");
    EXPECT_FALSE(defaults.isDlcRegistered());

    const TelnyxSettings row = TelnyxSettings::fromMap(Json::parse(R"({"id": "s1", "recording_retention_days": 30.7,
        "spend_limit": 500.5, "spend_alert_threshold": 400, "dlc_status": "approved", "api_key_set": true,
        "api_key_last_four": "abcd", "webhook_key_set": true, "connection_id": "c1"})"));
    // The fraction is cut, not rounded: 30.7 days become 30, where rounding would give 31.
    EXPECT_EQ(row.recordingRetentionDays, 30);
    EXPECT_EQ(row.spendLimit, 500.5);
    EXPECT_TRUE(row.isDlcRegistered());
    EXPECT_EQ(row.apiKeyLastFour, QStringLiteral("abcd"));

    // A missing key takes its default, but a key of the wrong type throws; even the numeric text
    // "30" is not converted.
    for (const char* wrong : {R"({"spend_alert_threshold": "80%"})", R"({"recording_enabled": "yes"})",
                              R"({"connection_id": 5})", R"({"recording_retention_days": "30"})"}) {
        EXPECT_THROW(TelnyxSettings::fromMap(Json::parse(wrong)), RowTypeError) << wrong;
    }

    // The id, the spend alert threshold and the key flags were read above but are not written
    // back. The comparison is on the dumped text, so the order of the keys counts as well as their
    // values.
    EXPECT_EQ(row.toMap().dump(),
              R"({"connection_id":"c1","messaging_profile_id":null,"outbound_voice_profile_id":null,)"
              R"("default_caller_id":null,"recording_enabled":false,"recording_announcement":true,)"
              R"("recording_retention_days":30,"dlc_brand_id":null,"dlc_campaign_id":null,"dlc_status":"approved",)"
              R"("spend_limit":500.5,"quiet_hours_enabled":true})");
}

// The account can spend down to minus its credit limit.
TEST(TelnyxBalanceRecord, AvailableCreditIsTheBalancePlusTheCreditLimit) {
    // A sum is given with two decimals, and it may fall below zero: -130.5 plus 100 is "-30.50".
    // Where no sum is made, the balance keeps its own spelling, so "12.5" does not become "12.50".
    // That also holds for an amount with three decimals and for a currency code in lower case.
    const struct {
        const char* balance;
        const char* creditLimit;
        const char* currency;
        const char* available;
    } cases[] = {
        {"125.40", "100.00", "USD", "225.40"},
        {"-30.00", "100.00", "USD", "70.00"},
        {"-130.5", "100", "USD", "-30.50"},
        {"12.5", "0.00", "USD", "12.5"},   // no credit limit: the balance as sent
        {"0", "0", "USD", "0"},
        {"125.40", "n/a", "USD", "125.40"},  // nothing to add up
        {"1.005", "1.00", "USD", "1.005"},
        {"125.40", "100.00", "usd", "125.40"},
    };
    for (const auto& c : cases) {
        const TelnyxBalance balance{QString::fromLatin1(c.balance), QString::fromLatin1(c.creditLimit), QString::fromLatin1(c.currency)};
        EXPECT_EQ(balance.availableCredit(), QString::fromLatin1(c.available)) << c.balance << " + " << c.creditLimit;
    }
}

TEST_F(TelnyxSettingsRepositoryTest, LoadRefreshesTheKeyFlagsFirstAndFallsBackToDefaults) {
    // The failing status call must not stop the load: the settings are still requested after it,
    // and the empty list they get by default yields the default settings.
    answer(QStringLiteral("/functions/v1/secrets-status"), Json{{"error", "down"}}, 500);
    EXPECT_EQ(await(repository.load()), TelnyxSettings{});
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("POST /functions/v1/secrets-status"), QStringLiteral("GET ") + kRow}));
    EXPECT_EQ(decodedQuery(last()), "select=*&limit=1");

    // The status path still answers 500 here, so a stored row is returned even though the refresh
    // before it failed.
    answer(kRow, Json::parse(R"([{"id": "s1", "api_key_set": true}])"));
    const TelnyxSettings loaded = await(repository.load());
    EXPECT_EQ(loaded.id, QStringLiteral("s1"));
    EXPECT_TRUE(loaded.apiKeySet);

    // A refusal of the settings row itself does fail the load, so that a real error is not taken
    // for an account without settings.
    answer(kRow, Json::parse(R"({"message": "permission denied", "code": "42501"})"), 403);
    EXPECT_FALSE(failureOf(repository.load()).isEmpty());
}

TEST_F(TelnyxSettingsRepositoryTest, SaveInsertsOrUpdatesWithTheAuthorAndNeverTheKeyFlags) {
    TelnyxSettings settings;
    settings.apiKeySet = true;
    settings.apiKeyLastFour = QStringLiteral("abcd");
    // With no id yet, the save is an insert. It succeeds on the empty list the fake sends by
    // default, a reply that counts as a failure for an update further down.
    await(repository.save(settings));
    EXPECT_EQ(last().method, "POST");
    Json expected = settings.toMap();
    // The author is added by the repository from the signed-in user; toMap does not hold it. The
    // flags set above are absent from toMap, so equality also proves that they were not sent.
    expected["updated_by"] = "admin-1";
    EXPECT_EQ(Json::parse(last().body.toStdString()), expected);

    settings.id = QStringLiteral("s1");
    answer(kRow, Json::parse(R"([{"id": "s1"}])"));
    await(repository.save(settings));
    EXPECT_EQ(last().method, "PATCH");
    // The update asks for the id of the row it changed, which is how the reply can tell whether a
    // row matched.
    EXPECT_EQ(decodedQuery(last()), "select=id&id=eq.s1");
    // `expected` was made before the id was set and still fits, because the id travels in the
    // filter and not in the body.
    EXPECT_EQ(Json::parse(last().body.toStdString()), expected);

    // An empty list means the filter matched no row: the request succeeded with 200, yet nothing
    // was saved, so the repository reports it as a failure.
    answer(kRow, Json::array());
    EXPECT_EQ(failureOf(repository.save(settings)), "That record no longer exists.");
    // 23514 is PostgreSQL's code for a violated check constraint; the user sees a plain sentence
    // instead of the server's message.
    answer(kRow, Json::parse(R"({"code": "23514", "message": "check constraint"})"), 400);
    EXPECT_EQ(failureOf(repository.save(settings)), "One of the values entered is not allowed.");
}

TEST_F(TelnyxSettingsRepositoryTest, DiagnosticsReadTheirKeysWithDefaults) {
    // The four calls share this path and differ only in the action in their body, so one reply
    // serves them all. A null reply counts as an object without keys and gives the defaults.
    answer(kDiagnostics, nullptr);
    EXPECT_EQ(await(repository.webhookUrls()), WebhookUrls{});
    EXPECT_EQ(await(repository.balance()),
              (TelnyxBalance{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("USD")}));
    EXPECT_TRUE(await(repository.testConnection()).empty());
    EXPECT_TRUE(await(repository.verifyWebhook()).empty());
    QStringList actions;
    for (const auto& request : transport->requests) {
        actions.append(QString::fromUtf8(request.body));
    }
    EXPECT_EQ(actions, (QStringList{R"({"action":"whoami"})", R"({"action":"balance"})",
                                    R"({"action":"test_connection"})", R"({"action":"verify_webhook"})"}));

    // One object carries the keys of all four actions, and each call picks out its own:
    // testConnection reads `results`, verifyWebhook reads `checks`. The empty entry in `results`
    // is kept as a default result, not skipped.
    answer(kDiagnostics, Json::parse(R"({"sms_webhook_url": "https://b/sms", "voice_webhook_url": "https://b/voice",
        "balance": "125.40", "credit_limit": "100.00", "currency": "EUR",
        "results": [{"name": "API key", "ok": true, "detail": "accepted"}, {}],
        "checks": [{"name": "Voice webhook", "ok": false}]})"));
    EXPECT_EQ(await(repository.webhookUrls()), (WebhookUrls{QStringLiteral("https://b/sms"), QStringLiteral("https://b/voice")}));
    EXPECT_EQ(await(repository.balance()),
              (TelnyxBalance{QStringLiteral("125.40"), QStringLiteral("100.00"), QStringLiteral("EUR")}));
    EXPECT_EQ(await(repository.testConnection()),
              (std::vector<DiagnosticResult>{{QStringLiteral("API key"), true, QStringLiteral("accepted")}, {}}));
    EXPECT_EQ(await(repository.verifyWebhook()), (std::vector<DiagnosticResult>{{QStringLiteral("Voice webhook"), false, {}}}));

    for (const char* wrong : {R"({"balance": 125.4})", R"({"results": [1]})", R"([])"}) {
        answer(kDiagnostics, Json::parse(wrong));
        // The character at index 2 picks the call: 'b' in the balance text leads to balance, while
        // 'r' and the terminator of "[]" lead to testConnection. The then steps drop the values so
        // that both branches have the same task type. A list in place of the object throws, unlike
        // null.
        EXPECT_THROW(await(wrong[2] == 'b' ? repository.balance().then([](TelnyxBalance) {}) :
                                             repository.testConnection().then([](std::vector<DiagnosticResult>) {})),
                     RowTypeError) << wrong;
    }
}

TEST_F(TelnyxSettingsRepositoryTest, SyncHandsBackTheReply) {
    // A null reply is handed back as an empty object, so callers can look up keys without testing
    // for null first.
    answer(QStringLiteral("/functions/v1/sync-numbers"), nullptr);
    EXPECT_EQ(await(repository.syncNumbers()), Json::object());
    EXPECT_EQ(last().body, "{}");
    answer(QStringLiteral("/functions/v1/sync-numbers"), Json{{"telnyx_total", 4}});
    EXPECT_EQ(await(repository.syncNumbers()), Json({{"telnyx_total", 4}}));
    answer(QStringLiteral("/functions/v1/sync-numbers"),
           Json{{"error", "The telephony provider is not responding. Try again shortly."}}, 502);
    // The error text sent by the function reaches the user unchanged, not replaced by the generic
    // message.
    EXPECT_EQ(failureOf(repository.syncNumbers()), "The telephony provider is not responding. Try again shortly.");
}

// Makes `count` rows one hour apart, with `target`, `amount` and `time` as column names. Row n is
// stamped n hours and `dayOffset` minutes after midnight UTC on 1 January 2026: with an offset of
// 1, row 0 is at 00:01 and row 149 at 05:01 on 7 January.
Json rows(int count, const char* target, const char* amount, const char* time, int dayOffset, double cost) {
    Json list = Json::array();
    for (int n = 0; n < count; ++n) {
        const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(n) * 3600 + dayOffset * 60);
        list.push_back({{"id", std::string(target) + std::to_string(n)}, {target, "+1555" + std::to_string(n)}, {amount, cost},
                        {time, at.toString(Qt::ISODate).toStdString()}});
    }
    return list;
}

TEST_F(TelnyxSettingsRepositoryTest, BillingHistoryMergesEveryCostlyRowNewestFirst) {
    // The number costing 0 and the message with a null cost must not show up. The fake ignores the
    // filter in the query and sends them anyway, so this checks that the repository drops them
    // itself.
    Json numbers = Json::parse(R"([{"id": "n1", "phone_number": "+12125550100", "monthly_cost": 1.5, "purchased_at": "2026-03-01T10:00:00Z"},
                                   {"id": "n2", "phone_number": "+12125550101", "monthly_cost": 0, "purchased_at": "2026-03-02T10:00:00Z"}])");
    answer(QStringLiteral("/rest/v1/phone_numbers"), numbers);
    answer(QStringLiteral("/rest/v1/sms_logs"),
           Json::parse(R"([{"id": "s1", "to_number": "+13125550100", "cost": 0.004, "created_at": "2026-03-03T10:00:00Z"},
                           {"id": "s2", "to_number": "+13125550101", "cost": null, "created_at": "2026-03-04T10:00:00Z"}])"));
    answer(QStringLiteral("/rest/v1/call_logs"),
           Json::parse(R"([{"id": "c1", "to_number": "+14155550100", "cost": 0.02, "started_at": "2026-02-28T10:00:00Z"}])"));
    const std::vector<BillingEntry> entries = await(repository.billingHistory());
    QStringList lines;
    for (const BillingEntry& entry : entries) {
        lines.append(entry.kind + QLatin1Char('|') + entry.description + QLatin1Char('|') + QString::number(entry.amount));
    }
    // The order is by time across the tables, not table by table: 3 March, 1 March, 28 February.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("sms|SMS to +13125550100|0.004"),
                                  QStringLiteral("number|Number +12125550100 monthly charge|1.5"),
                                  QStringLiteral("call|Call to +14155550100|0.02")}));
    EXPECT_EQ(entries[0].occurredAt, QDateTime(QDate(2026, 3, 3), QTime(10, 0), Qt::UTC).toLocalTime());

    // Each table is read in pages past the server's cap, not cut.
    for (const char* table : {"/phone_numbers", "/sms_logs", "/call_logs"}) {
        const QString query = decodedQuery(transport->sentTo(QString::fromLatin1(table)).back());
        EXPECT_TRUE(query.contains(QStringLiteral("limit=1000"))) << table << " " << query.toStdString();
    }
    EXPECT_TRUE(decodedQuery(transport->sentTo(QStringLiteral("/call_logs")).back())
                    .startsWith(QStringLiteral("select=id,to_number,cost,started_at&cost=not.is.null&cost=gt.0&order=started_at.desc.nullslast")));

    // The numbers reply from above is still in place, so the total is 150 messages, 150 calls and
    // one number with a cost. The fake sends the same rows for each request to a path, so the
    // count also shows that none were added twice.
    answer(QStringLiteral("/rest/v1/sms_logs"), rows(150, "to_number", "cost", "created_at", 1, 0.01));
    answer(QStringLiteral("/rest/v1/call_logs"), rows(150, "to_number", "cost", "started_at", 2, 0.02));
    const std::vector<BillingEntry> full = await(repository.billingHistory());
    ASSERT_EQ(full.size(), 301U);  // nothing cut at 150
    // The number dates from 1 March, later than the last generated row on 7 January, so it leads
    // the list.
    EXPECT_EQ(full.front().description, "Number +12125550100 monthly charge");
    EXPECT_EQ(full.back().kind, "sms");  // the oldest: the first message, a minute before the first call
    EXPECT_EQ(full.back().occurredAt, QDateTime(QDate(2026, 1, 1), QTime(0, 1), Qt::UTC).toLocalTime());

    answer(QStringLiteral("/rest/v1/call_logs"),
           Json::parse(R"([{"to_number": "+1", "cost": 1, "started_at": "yesterday"}])"));
    // One malformed row fails the whole history instead of being left out, so a total is not
    // silently too low.
    EXPECT_EQ(failureOf(repository.billingHistory()), kGeneric);
    // The other two tables still answer, but an error from one of them is enough to fail the call;
    // no partial history is returned.
    answer(QStringLiteral("/rest/v1/call_logs"), Json{{"message", "down"}}, 500);
    EXPECT_FALSE(failureOf(repository.billingHistory()).isEmpty());
}

}  // namespace
}  // namespace zelmo
