/*
 * Sets up an in-process gateway with the telephony admin functions, a simulated provider behind it
 * and the database they work on, and undoes the changes to settings and numbers afterwards. A call
 * goes out with start(), runs in the gateway, which may turn to the provider, and is collected by
 * finish(). Tests first fill the provider with account(), then may add the database's other
 * numbers or point the settings at the test profiles. The tag from the base fixture marks what a
 * test creates, and cleanup finds the rows by it.
 */
#include "telephony_admin_fixture.h"

#include "auth/jwt.h"
#include "functions/secrets_status_function.h"
#include "telephony_admin/buy_number_function.h"
#include "telephony_admin/release_number_function.h"
#include "telephony_admin/search_numbers_function.h"
#include "telephony_admin/sync_numbers_function.h"
#include "telephony_admin/telnyx_diagnostics_function.h"

#include <testing/event_loop.h>

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zelmo::backend_tests {
namespace {

// The settings columns a test may change, saved and put back as one row of text.
constexpr const char* kSettingsColumns = "connection_id, messaging_profile_id, outbound_voice_profile_id, recording_retention_days, "
                                         "spend_limit, updated_by, api_key_set, api_key_last_four, webhook_key_set";

}  // namespace

void TelephonyAdminTest::SetUp() {
    ContactsLeadsTest::SetUp();
    // The base may have skipped the test; its return does not stop this function, so the rest is
    // left out here.
    if (IsSkipped()) {
        return;
    }
    // Both clocks start at the same instant. start() dates its tokens by clock while the gateway
    // runs on gatewayClock, so a test that moves one far from the other can push a token outside
    // its one-hour life.
    clock.setNow(QDateTime::currentDateTimeUtc());
    gatewayClock.setNow(clock.now());
    gateway = std::make_unique<gateway_testing::InProcessGateway>(gatewayClock);
    const QString secretsDir = QDir(gateway->stateDir()).filePath(QStringLiteral("secrets"));
    QDir().mkpath(secretsDir);
    // Written before the provider and the secret store are created. Both are pointed at this state
    // directory, so they work from the same key files.
    for (const auto& [name, value] : {std::pair{"TELNYX_API_KEY", kApiKey}, std::pair{"TELNYX_WEBHOOK_KEY", "webhook-key-admin-fn"}}) {
        QFile file(QDir(secretsDir).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Access is narrowed to the owner before the key is written, so the content never sits in
        // a file with wider permissions.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(value);
    }
    provider = std::make_unique<telsim::ProviderApi>(telsim::ProviderApi::Options{{}, secretsDir, 1024 * 1024}, clock);
    ASSERT_NE(provider->listen(), 0);
    provider->webhooks().setTarget([this] { return gateway->url().toString(); });

    // Each object here is built from ones made before it, and the functions below are built from
    // these in turn. Keep this order in step with the resets in TearDown.
    m_db = std::make_unique<gateway::PgConnection>(client.authenticatorDb().toUtf8());
    m_db->open();
    m_secrets = std::make_unique<gateway::SecretStore>(gateway->stateDir());
    m_client = std::make_unique<gateway::ProviderHttpClient>(clock, *m_secrets,
                                                             QUrl(QStringLiteral("http://127.0.0.1:%1").arg(provider->port())),
                                                             QString(), kTimeout);
    m_store = std::make_unique<gateway::NumberStore>(*m_db);
    m_provider = std::make_unique<gateway::NumberProvider>(*m_client, *m_secrets);
    auto& functions = gateway->functions();
    functions.add(std::make_unique<gateway::SearchNumbersFunction>(*m_store, *m_provider));
    functions.add(std::make_unique<gateway::BuyNumberFunction>(*m_store, *m_provider));
    functions.add(std::make_unique<gateway::ReleaseNumberFunction>(*m_store, *m_provider));
    functions.add(std::make_unique<gateway::SyncNumbersFunction>(*m_store, *m_provider));
    functions.add(std::make_unique<gateway::TelnyxDiagnosticsFunction>(*m_store, *m_provider, *m_secrets,
                                                                      gateway->url().toString() + QStringLiteral("/functions/v1")));
    functions.add(std::make_unique<gateway::SecretsStatusFunction>(*m_db, *m_secrets));
    // Keeps the settings as one piece of JSON text. TearDown uses the same column list, so a
    // column that a test changes must be in that list to be put back.
    m_savedSettings =
        value(QStringLiteral("select row_to_json(t)::text from (select %1 from telnyx_settings) t").arg(QLatin1String(kSettingsColumns)));
    // A full copy of the table under a name that contains the tag. TearDown restores the rows from
    // it and then drops it.
    client.sql(QStringLiteral("create table public.phone_numbers_before_%1 as select * from public.phone_numbers")
                   .arg(tag));
}

void TelephonyAdminTest::TearDown() {
    // TearDown also runs after a skipped SetUp, when there may be nothing to restore. The resets
    // below do no harm on empty pointers.
    if (BackendClient::configured() && !tag.isEmpty()) {
        // json_populate_record turns the saved text back into typed columns. Dollar quoting lets
        // the JSON contain single quotes, and passing both values to one arg() call keeps a
        // percent sign in the saved text from being taken for a placeholder.
        client.sql(QStringLiteral("update telnyx_settings set (%1) = (select %1 from json_populate_record(null::telnyx_settings, "
                                  "$saved$%2$saved$))")
                       .arg(QLatin1String(kSettingsColumns), m_savedSettings));
        // Removes the test's own rows, known by a phone number that starts with +1646 and the tag,
        // or by a provider id of the form account() hands out.
        client.sql(QStringLiteral("delete from phone_numbers where phone_number like '+1646%1%' or telnyx_number_id like 'pn-%1-%'").arg(tag));
        // Rows are matched by id, so only numbers that existed before the test are changed, and
        // one that a test deleted is not brought back. Columns missing from this list, such as
        // routing_type, keep what the test wrote unless the test restores them itself.
        client.sql(QStringLiteral(
                       "update public.phone_numbers p set telnyx_number_id = s.telnyx_number_id, status = s.status, "
                       "number_type = s.number_type, country_code = s.country_code, supports_voice = s.supports_voice, "
                       "supports_sms = s.supports_sms, supports_mms = s.supports_mms, connection_id = s.connection_id, "
                       "messaging_profile_id = s.messaging_profile_id, monthly_cost = s.monthly_cost, purchased_at = s.purchased_at, "
                       "assigned_user_id = s.assigned_user_id, caller_id_name = s.caller_id_name "
                       "from public.phone_numbers_before_%1 s where s.id = p.id; drop table public.phone_numbers_before_%1")
                       .arg(tag));
    }
    // The gateway goes first because it holds the functions built from the objects below. Those
    // then go in reverse order of creation.
    gateway.reset();
    m_provider.reset();
    m_store.reset();
    m_client.reset();
    m_secrets.reset();
    m_db.reset();
    provider.reset();
    ContactsLeadsTest::TearDown();
}

// Sends a call to a gateway function and returns at once, so a test can have several under way
// before it collects them with finish(). An empty who leaves out the Authorization header, and the
// call carries just the anonymous key.
QNetworkReply* TelephonyAdminTest::start(const QString& function, const Json& body, const QString& who) {
    QNetworkRequest request(QUrl(gateway->url().toString() + QStringLiteral("/functions/v1/") + function));
    request.setRawHeader("apikey", gateway->anonKey());
    request.setRawHeader("Content-Type", "application/json");
    if (!who.isEmpty()) {
        const qint64 now = clock.now().toSecsSinceEpoch();
        // Signed with the gateway's own key, so the gateway can verify it as one of its tokens. It
        // is valid for 3600 seconds from the test clock's present time.
        const QByteArray token = gateway::Jwt::sign(Json{{"sub", userId(who).toStdString()}, {"role", "authenticated"},
                                                         {"aud", "authenticated"}, {"iat", now}, {"exp", now + 3600}},
                                                    gateway->authenticator().keys().signingKey());
        request.setRawHeader("Authorization", "Bearer " + token);
    }
    return m_network.post(request, QByteArray::fromStdString(body.dump()));
}

// Waits for a reply from start() and takes it over: the reply is deleted later, so the caller must
// not use it again.
Reply TelephonyAdminTest::finish(QNetworkReply* reply) {
    // Advancing by zero adds no time, so waiting here never brings a timeout closer; a test that
    // needs one has to move the clock itself. This is EXPECT because the fatal ASSERT form cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(testing::pumpUntil([this, reply] {
        clock.advance(std::chrono::milliseconds(0));
        return reply->isFinished();
    }));
    // A reply that never got an HTTP status gives 0 here, which no successful check will match.
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    reply->deleteLater();
    return result;
}

// Replaces everything in the provider's account: forSale and owned hold the small numbers that
// number() turns into phone numbers. Call it before mirrorOtherNumbers(), whose entries it would
// wipe out.
void TelephonyAdminTest::account(const std::vector<int>& forSale, const std::vector<int>& owned) {
    const auto entry = [this](int n) {
        return Json{{"phone_number", number(n).toStdString()}, {"number_type", "local"}, {"locality", "New York"},
                    {"administrative_area", "NY"}, {"country_code", "US"}, {"features", {"voice", "sms"}},
                    {"upfront_cost", "1.00"}, {"monthly_cost", "1.50"}, {"currency", "USD"}};
    };
    const std::string suffix = tag.toStdString();
    Json inventory = Json::array();
    for (int n : forSale) {
        inventory.push_back(entry(n));
    }
    Json numbers = Json::array();
    for (int n : owned) {
        Json number = entry(n);
        // The id joins the tag and the number, so with tag T number 2 becomes pn-T-2. TearDown
        // deletes by this pattern, so the two must change together.
        number["id"] = "pn-" + suffix + "-" + std::to_string(n);
        number["status"] = "active";
        number["connection_id"] = "conn-" + suffix;
        numbers.push_back(std::move(number));
    }
    // Moves both lists out of this function's locals, so the lambda can fill the account only
    // once.
    provider->account().update([&](Json& data) {
        data = Json{{"balance", {{"balance", "100.00"}, {"credit_limit", "0.00"}, {"currency", "USD"}}},
                    {"inventory", std::move(inventory)},
                    {"owned_numbers", std::move(numbers)},
                    {"credential_connections", {{"conn-" + suffix, {{"connection_name", "Test softphones"}}}}},
                    {"messaging_profiles", {{"mp-" + suffix, {{"name", "Test texts"}}}}},
                    {"outbound_voice_profiles", {{"ovp-" + suffix, {{"name", "Test outbound"}}}}}};
    });
}

// Adds the database's other unreleased numbers to the provider's account, so that the two sides
// agree on numbers the test did not create.
void TelephonyAdminTest::mirrorOtherNumbers() {
    // A row without a provider id gets "kept-" and its own id. Pending becomes purchase-pending,
    // and each other status becomes active. array_remove drops the nulls left by missing features,
    // so voice and texts without pictures gives voice and sms. With no rows json_agg returns null,
    // and the coalesce makes that an empty list that can be parsed.
    const QString others = value(QStringLiteral(
        "select coalesce(json_agg(json_build_object('id', coalesce(telnyx_number_id, 'kept-' || id), 'phone_number', phone_number, "
        "'status', case when status = 'pending' then 'purchase-pending' else 'active' end, 'number_type', number_type, "
        "'country_code', country_code, 'connection_id', connection_id, 'messaging_profile_id', messaging_profile_id, "
        "'features', array_remove(array[case when supports_voice then 'voice' end, case when supports_sms then 'sms' end, "
        "case when supports_mms then 'mms' end], null))), '[]') from phone_numbers "
        "where status <> 'released' and phone_number not like '+1646%1%'")
                                     .arg(tag));
    const Json mirrored = Json::parse(others.toStdString());
    provider->account().update([&mirrored](Json& data) {
        for (const Json& entry : mirrored) {
            data["owned_numbers"].push_back(entry);
        }
    });
}

// The names must match those that account() builds from the tag. The update has no where clause;
// TearDown writes the saved values back.
void TelephonyAdminTest::useTestProfiles() {
    client.sql(QStringLiteral("update telnyx_settings set connection_id = 'conn-%1', messaging_profile_id = 'mp-%1', "
                              "outbound_voice_profile_id = 'ovp-%1'")
                   .arg(tag));
}

// Counts exact path matches among the requests recorded since SetUp created the provider.
int TelephonyAdminTest::requestsTo(const QString& path) const {
    int count = 0;
    for (const telsim::ProviderApi::Record& record : provider->records()) {
        count += record.path == path ? 1 : 0;
    }
    return count;
}

// Gives "-" when the number has no row and empty text when the column is null, so a test can tell
// the two apart. The name goes into the SQL as it stands and must be a real column.
QString TelephonyAdminTest::column(int n, const char* name) const {
    const QList<QStringList> rows =
        client.sql(QStringLiteral("select coalesce(%1::text, '') from phone_numbers where phone_number = '%2'").arg(QLatin1String(name), number(n)));
    return rows.isEmpty() ? QStringLiteral("-") : rows.value(0).value(0);
}

}  // namespace zelmo::backend_tests
