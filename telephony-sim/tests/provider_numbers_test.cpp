// The provider stand-in's number and account endpoints, and its scripts, over real HTTP.
#include "telephony_sim/control_server.h"
#include "telephony_sim/provider/provider_api.h"
#include "telephony_sim/telephony_stand_in.h"

#include "base/manual_clock.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace zelmo::telsim {
namespace {

const QByteArray kApiKey = "KEY-numbers-0123456789";

// raw keeps the text of replies that are not JSON, such as the portal page. error tells a cut
// connection from an HTTP answer; the status is then 0.
struct Reply {
    int status = 0;
    Json body;
    QByteArray raw;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One inventory entry. Each number costs 1.00 upfront and 1.50 a month, so an order takes 2.50 per
// number, the sum that the balances in the tests build on.
Json forSale(const std::string& number, const char* locality, Json features, const char* type = "local") {
    return Json{{"phone_number", number}, {"number_type", type}, {"locality", locality}, {"administrative_area", "NY"},
                {"country_code", "US"},    {"features", std::move(features)}, {"upfront_cost", "1.00"},
                {"monthly_cost", "1.50"},  {"currency", "USD"}};
}

// Runs the server over an account with four numbers for sale. The tests change and read that
// account directly as well as over HTTP, so they see the effect of a request and not just its
// answer.
class ProviderNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile key(QDir(m_secrets.path()).filePath(QStringLiteral("TELNYX_API_KEY")));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(kApiKey);
        key.close();
        api = std::make_unique<ProviderApi>(ProviderApi::Options{m_state.path(), m_secrets.path(), 1024 * 1024}, clock);
        ASSERT_NE(api->listen(), 0);
        ASSERT_TRUE(api->account().update([](Json& data) {
            // The balance of 5.00 with a credit limit of 1.00 pays for two numbers at 2.50 each,
            // not for three. Searches are expected to list the numbers in the order given here.
            data = Json{{"balance", {{"balance", "5.00"}, {"credit_limit", "1.00"}, {"currency", "USD"}}},
                        {"inventory",
                         {forSale("+12125550201", "New York", {"voice", "sms"}), forSale("+12125550202", "New York", {"voice", "sms", "mms"}),
                          forSale("+14155550203", "San Francisco", {"voice", "sms"}),
                          forSale("+18885550204", "Anywhere", {"voice"}, "toll_free")}},
                        {"credential_connections", {{"conn-1", {{"connection_name", "Softphones"}}}}},
                        {"messaging_profiles", {{"mp-1", {{"name", "Texts"}, {"webhook_url", "https://elsewhere.example/sms"}}}}},
                        {"outbound_voice_profiles", {{"ovp-1", {{"name", "Outbound"}}}}}};
        }));
    }

    // Sends without waiting, for tests that move the clock or look at the account while the
    // request is open. A null body sends no bytes at all, not the text "null".
    QNetworkReply* begin(const QByteArray& method, const QString& pathAndQuery, const Json& body = nullptr, bool withKey = true) {
        // The path is appended after arg() has filled in the port, so percent codes in the query,
        // such as %2B, are not taken for place markers.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(api->port()) + pathAndQuery));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (withKey) {
            request.setRawHeader("Authorization", "Bearer " + kApiKey);
        }
        return m_network.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }
    // readAll() empties the reply, so the text goes to raw first and is parsed from there. Text
    // that is not JSON gives a discarded value, not an exception.
    static Reply finish(QNetworkReply* reply) {
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), nullptr, reply->readAll(), reply->error()};
        result.body = Json::parse(result.raw.begin(), result.raw.end(), nullptr, false);
        reply->deleteLater();
        return result;
    }
    Reply call(const QByteArray& method, const QString& pathAndQuery, const Json& body = nullptr, bool withKey = true) {
        return finish(begin(method, pathAndQuery, body, withKey));
    }
    // Keeps the order of the reply. A JSON object without "data", such as an error, gives an empty
    // list too, so an empty result alone does not prove that the request succeeded.
    std::vector<std::string> numbersOf(const Reply& reply) {
        std::vector<std::string> numbers;
        for (const Json& entry : reply.body.value("data", Json::array())) {
            numbers.push_back(entry.value("phone_number", std::string()));
        }
        return numbers;
    }
    Json order(const std::string& number) {
        return Json{{"phone_numbers", Json::array({Json{{"phone_number", number}}})}, {"connection_id", "conn-1"}, {"messaging_profile_id", "mp-1"}};
    }

    ManualClock clock;
    std::unique_ptr<ProviderApi> api;

private:
    QTemporaryDir m_state;
    QTemporaryDir m_secrets;
    QNetworkAccessManager m_network;
};

TEST_F(ProviderNumbersTest, SearchFiltersTheInventory) {
    // Brackets may come plain or encoded, and the locality ignores case. The code 212 is found
    // behind the leading +1. Repeated feature filters must all hold: asking for either sms or mms
    // would give three numbers, asking for both leaves one. The limit keeps the first entry in
    // inventory order.
    const struct {
        const char* query;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"+12125550201", "+12125550202", "+14155550203", "+18885550204"}},
        {"filter[national_destination_code]=212", {"+12125550201", "+12125550202"}},
        {"filter%5Blocality%5D=san%20FRANCISCO", {"+14155550203"}},
        {"filter[phone_number_type]=toll_free", {"+18885550204"}},
        {"filter[features][]=sms&filter[features][]=mms", {"+12125550202"}},
        {"filter[phone_number][contains]=%2B12125550201", {"+12125550201"}},
        {"filter[country_code]=CA", {}},
        {"filter[limit]=1", {"+12125550201"}},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query);
        const Reply reply = call("GET", QStringLiteral("/v2/available_phone_numbers?") + QLatin1String(query));
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(numbersOf(reply), expected);
    }
    const Reply limited = call("GET", QStringLiteral("/v2/available_phone_numbers?filter[limit]=1"));
    EXPECT_EQ(limited.body["metadata"]["total_results"], 4);
    const Json first = limited.body["data"][0];
    EXPECT_EQ(first["cost_information"], (Json{{"upfront_cost", "1.00"}, {"monthly_cost", "1.50"}, {"currency", "USD"}}));
    EXPECT_EQ(first["features"], (Json::array({{{"name", "voice"}}, {{"name", "sms"}}})));
    EXPECT_EQ(call("GET", QStringLiteral("/v2/available_phone_numbers?filter[limit]=0")).status, 400);
    EXPECT_EQ(call("GET", QStringLiteral("/v2/available_phone_numbers"), nullptr, false).status, 401);

    // The decoded query is what tests read back.
    const auto& items = api->records().back().queryItems;
    EXPECT_TRUE(items.empty());
    // The query has to be split before it is decoded. Decoding first would turn %26 and %3D into
    // separators and make two items of this one.
    call("GET", QStringLiteral("/v2/available_phone_numbers?filter%5Blocality%5D=A%26B%3Dc"));
    ASSERT_EQ(api->records().back().queryItems.size(), 1u);
    EXPECT_EQ(api->records().back().queryItems[0], std::pair(QStringLiteral("filter[locality]"), QStringLiteral("A&B=c")));
}

TEST_F(ProviderNumbersTest, AnOrderDebitsUpfrontAndFirstMonthOrBuysNothing) {
    // 1.00 upfront and 1.50 for the first month are charged as two entries, and the balance goes
    // from 5.00 to 2.50. The number leaves the inventory for the owned numbers, under the id that
    // the answer gave.
    const Reply bought = call("POST", QStringLiteral("/v2/number_orders"), order("+12125550201"));
    ASSERT_EQ(bought.status, 200) << bought.raw.constData();
    EXPECT_EQ(bought.body["data"]["status"], "success");
    const std::string id = bought.body["data"]["phone_numbers"][0]["id"].get<std::string>();
    const Json& account = api->account().data();
    EXPECT_EQ(account["balance"]["balance"], "2.50");
    ASSERT_EQ(account["charges"].size(), 2u);
    EXPECT_EQ(account["charges"][0]["amount"], "1.00");
    EXPECT_EQ(account["charges"][1]["amount"], "1.50");
    EXPECT_EQ(account["owned_numbers"][0]["id"], id);
    EXPECT_EQ(account["owned_numbers"][0]["connection_id"], "conn-1");
    EXPECT_EQ(account["inventory"].size(), 3u);

    // Refusals change nothing: a number not for sale, an unknown profile, short credit (2.50 + 1.00 left).
    const Json refused[] = {order("+12125550201"),
                            Json{{"phone_numbers", {{{"phone_number", "+12125550202"}}}}, {"messaging_profile_id", "mp-9"}},
                            Json{{"phone_numbers", {{{"phone_number", "+12125550202"}}, {{"phone_number", "+14155550203"}}}}},
                            Json{{"phone_numbers", Json::array()}}};
    for (const Json& body : refused) {
        SCOPED_TRACE(body.dump());
        const Reply reply = call("POST", QStringLiteral("/v2/number_orders"), body);
        EXPECT_EQ(reply.status, 422);
        EXPECT_TRUE(reply.body["errors"][0]["detail"].is_string());
    }
    EXPECT_EQ(api->account().data()["balance"]["balance"], "2.50");
    EXPECT_EQ(api->account().data()["inventory"].size(), 3u);
    // Credit covers what the balance does not.
    EXPECT_EQ(call("POST", QStringLiteral("/v2/number_orders"), order("+12125550202")).status, 200);
    EXPECT_EQ(api->account().data()["balance"]["balance"], "0.00");
}

TEST_F(ProviderNumbersTest, OwnedNumbersPageAndAReleaseHappensOnce) {
    std::vector<std::string> ids;
    for (const char* number : {"+12125550201", "+12125550202", "+14155550203"}) {
        // Three orders cost 7.50, more than the 5.00 and 1.00 of credit, so the balance is filled
        // up before each.
        api->account().update([](Json& data) { data["balance"]["balance"] = "100.00"; });
        ids.push_back(call("POST", QStringLiteral("/v2/number_orders"), order(number)).body["data"]["phone_numbers"][0]["id"]);
    }
    const Reply second = call("GET", QStringLiteral("/v2/phone_numbers?page[number]=2&page[size]=2"));
    EXPECT_EQ(numbersOf(second), std::vector<std::string>{"+14155550203"});
    EXPECT_EQ(second.body["meta"], (Json{{"page_number", 2}, {"page_size", 2}, {"total_pages", 2}, {"total_results", 3}}));
    EXPECT_EQ(second.body["data"][0]["status"], "active");
    EXPECT_EQ(numbersOf(call("GET", QStringLiteral("/v2/phone_numbers?page[number]=3&page[size]=2"))), std::vector<std::string>{});
    EXPECT_EQ(numbersOf(call("GET", QStringLiteral("/v2/phone_numbers?filter[phone_number]=%2B12125550202"))),
              std::vector<std::string>{"+12125550202"});
    EXPECT_EQ(call("GET", QStringLiteral("/v2/phone_numbers?page[size]=251")).status, 400);

    const QString path = QStringLiteral("/v2/phone_numbers/") + QString::fromStdString(ids[0]);
    const Reply released = call("DELETE", path);
    EXPECT_EQ(released.status, 200);
    EXPECT_EQ(released.body["data"]["status"], "deleted");
    EXPECT_EQ(call("DELETE", path).status, 404);
    EXPECT_EQ(numbersOf(call("GET", QStringLiteral("/v2/phone_numbers"))), (std::vector<std::string>{"+12125550202", "+14155550203"}));
    // The released number is for sale again, while the second one with the same area code is still
    // owned and so is not listed.
    EXPECT_EQ(numbersOf(call("GET", QStringLiteral("/v2/available_phone_numbers?filter[national_destination_code]=212"))),
              std::vector<std::string>{"+12125550201"});
}

TEST_F(ProviderNumbersTest, ConnectionsProfilesAndThePortal) {
    // The connection holds no webhook address of its own, so it shows one built from this target.
    // The messaging profile has its own, which is kept although a target is set.
    api->webhooks().setTarget([] { return QStringLiteral("http://127.0.0.1:5999"); });
    const Reply connection = call("GET", QStringLiteral("/v2/credential_connections/conn-1"));
    EXPECT_EQ(connection.body["data"], (Json{{"connection_name", "Softphones"}, {"id", "conn-1"}, {"record_type", "credential_connection"},
                                              {"webhook_event_url", "http://127.0.0.1:5999/functions/v1/telnyx-voice-webhook"}}));
    const Reply profile = call("GET", QStringLiteral("/v2/messaging_profiles/mp-1"));
    EXPECT_EQ(profile.body["data"]["webhook_url"], "https://elsewhere.example/sms");
    EXPECT_EQ(call("GET", QStringLiteral("/v2/outbound_voice_profiles/ovp-1")).body["data"]["name"], "Outbound");
    // The first two ids exist, but as another kind of object: an id is found only under its own
    // kind.
    for (const char* path : {"/v2/credential_connections/mp-1", "/v2/messaging_profiles/conn-1", "/v2/outbound_voice_profiles/x"}) {
        EXPECT_EQ(call("GET", QLatin1String(path)).status, 404) << path;
    }

    // The description carries markup to show that the portal escapes account text: it must appear
    // with entities and must not appear as a tag.
    api->account().update([](Json& data) {
        data["charges"] = Json::array({{{"at", "2026-01-01T00:00:00Z"}, {"description", "<b>x</b>"}, {"amount", "1.00"}, {"currency", "USD"}}});
    });
    const Reply portal = call("GET", QStringLiteral("/portal"), nullptr, false);
    EXPECT_EQ(portal.status, 200);
    EXPECT_TRUE(portal.raw.contains("Balance: 5.00 USD"));
    EXPECT_TRUE(portal.raw.contains("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_FALSE(portal.raw.contains("<b>x"));
}

TEST_F(ProviderNumbersTest, ScriptsGiveDetailsApplyLateOrDropTheConnection) {
    const QString orders = QStringLiteral("/v2/number_orders");
    // Without a count the script catches one request, so the order after the refused one goes
    // through to the account.
    EXPECT_EQ(call("POST", QStringLiteral("/provider/failures"),
                   Json{{"path", "/v2/number_orders"}, {"status", 422}, {"detail", "Number is reserved"}})
                  .status,
              201);
    const Reply refused = call("POST", orders, order("+12125550201"));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body["errors"][0]["detail"], "Number is reserved");
    EXPECT_EQ(api->account().data()["inventory"].size(), 4u);

    // Applied at once, answered after the delay.
    ScriptedFailures::Failure late;
    // The purchase is made before the delay starts, so once the timer is pending the account
    // already owns the number while the client still waits.
    late.delay = std::chrono::milliseconds(5000);
    late.applyLate = true;
    api->failures().script(orders, 1, late);
    QNetworkReply* waiting = begin("POST", orders, order("+12125550201"));
    ASSERT_TRUE(testing::pumpUntil([this] { return clock.pendingTimers() == 1; }));
    EXPECT_EQ(api->account().data()["owned_numbers"].size(), 1u);
    EXPECT_FALSE(waiting->isFinished());
    clock.advance(std::chrono::milliseconds(5000));
    EXPECT_EQ(finish(waiting).status, 200);

    // Dropped: no answer at all, and nothing done. A client sends again once when a kept-alive
    // connection closes, so the script catches two requests.
    ScriptedFailures::Failure drop;
    drop.drop = true;
    api->failures().script(orders, 2, drop);
    const Reply dropped = call("POST", orders, order("+12125550202"));
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    EXPECT_EQ(api->account().data()["owned_numbers"].size(), 1u);

    // Reset forgets scripts and records.
    api->failures().script(orders, 3, drop);
    api->reset();
    EXPECT_TRUE(api->records().empty());
    EXPECT_EQ(call("POST", orders, order("+12125550202")).status, 200);
}

// Uses no fixture, since it runs a whole TelephonyStandIn with two servers: the provider port, and
// a control port that sets the account and the scripts. Both work on the same account, so a change
// made on one is checked on the other.
TEST(ProviderControlTest, TheControlPortSetsTheAccountScriptsAndResets) {
    QTemporaryDir secrets;
    QFile key(QDir(secrets.path()).filePath(QStringLiteral("TELNYX_API_KEY")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(kApiKey);
    key.close();
    ManualClock clock;
    TelephonyStandIn standIn(ProviderApi::Options{{}, secrets.path(), 1024 * 1024}, clock);
    ASSERT_NE(standIn.provider().listen(), 0);
    ControlServer control(standIn.signalling(), &standIn);
    const quint16 controlPort = control.listen();
    ASSERT_NE(controlPort, 0);
    QNetworkAccessManager network;
    const auto send = [&network](quint16 port, const QByteArray& method, const QString& path, const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + kApiKey);
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        const std::pair<int, QByteArray> result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return result;
    };
    const quint16 api = standIn.provider().port();

    EXPECT_EQ(send(controlPort, "PUT", QStringLiteral("/provider/account"), R"({"balance":{"balance":"7.00"}})").first, 200);
    // An array is refused, and the next two reads still find 7.00, so the refused request changed
    // nothing.
    EXPECT_EQ(send(controlPort, "PUT", QStringLiteral("/provider/account"), "[]").first, 400);
    EXPECT_TRUE(send(controlPort, "GET", QStringLiteral("/provider/account")).second.contains("7.00"));
    EXPECT_TRUE(send(api, "GET", QStringLiteral("/v2/balance")).second.contains("7.00"));

    EXPECT_EQ(send(controlPort, "POST", QStringLiteral("/provider/script"), R"({"path":"/v2/balance","status":403,"detail":"No"})").first,
              201);
    // drop given as a string is refused. The refused script does not disturb the earlier one,
    // which still answers the next request with 403.
    EXPECT_EQ(send(controlPort, "POST", QStringLiteral("/provider/script"), R"({"path":"/v2/balance","drop":"yes"})").first, 400);
    const auto refused = send(api, "GET", QStringLiteral("/v2/balance"));
    EXPECT_EQ(refused.first, 403);
    EXPECT_TRUE(refused.second.contains("\"No\""));

    // Up to five requests would fail with 500; the final 200 shows that the reset removed the
    // script.
    send(controlPort, "POST", QStringLiteral("/provider/script"), R"({"path":"/v2/balance","status":500,"count":5})");
    EXPECT_EQ(send(controlPort, "POST", QStringLiteral("/provider/reset")).first, 204);
    EXPECT_TRUE(standIn.provider().records().empty());
    EXPECT_EQ(send(api, "GET", QStringLiteral("/v2/balance")).first, 200);
}

}  // namespace
}  // namespace zelmo::telsim
