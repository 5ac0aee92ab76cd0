/*
 * Builds and takes down the in-process SMS stack and gives tests their ways in and out of it.
 * SetUp starts the gateway and the provider stub, layers connection, secrets, HTTP client, store,
 * sender and dispatcher, and registers the functions on those same objects, so a dispatcher run by
 * hand shares them with requests. Tests script the provider before they cause a send, put requests
 * in through startSend or event, and read the resulting rows back through the backend client.
 * TearDown deletes by the tag and hands back the lines noted at the start.
 */
#include "sms_backend_fixture.h"

#include "signed_webhook.h"

#include "auth/jwt.h"
#include "messaging/send_sms_function.h"
#include "messaging/sms_webhook_function.h"

#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QTcpServer>

namespace zelmo::backend_tests {

void SmsBackendTest::SetUp() {
    ContactsLeadsTest::SetUp();
    // The base class can skip the test; nothing below is built then and the pointers stay null.
    if (IsSkipped()) {
        return;
    }
    clock.setNow(QDateTime::currentDateTimeUtc());
    // Has to be read before a test calls companyNumber, which can take a user's line away.
    m_lines = client.sql(QStringLiteral("select phone_number, assigned_user_id, routing_type, coalesce(routing_target::text, '') "
                                        "from phone_numbers where assigned_user_id is not null"));
    gateway = std::make_unique<gateway_testing::InProcessGateway>(clock);
    provider = std::make_unique<gateway_testing::StubProvider>();
    db = std::make_unique<gateway::PgConnection>(client.authenticatorDb().toUtf8());
    db->open();
    QDir(gateway->stateDir()).mkpath(QStringLiteral("secrets"));
    // Both files are in place before the SecretStore is built on the directory. The webhook key is
    // the one that event signs with, so a signed delivery verifies.
    for (const auto& [name, value] : {std::pair{"TELNYX_API_KEY", "sms-api-key-test"}, std::pair{"TELNYX_WEBHOOK_KEY", kWebhookKey}}) {
        QFile file(QDir(gateway->stateDir()).filePath(QStringLiteral("secrets/") + QLatin1String(name)));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Narrowed to the owner before the value is written, so the key never sits in a file with
        // wider permissions.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(value);
    }
    secrets = std::make_unique<gateway::SecretStore>(gateway->stateDir());
    providerClient = std::make_unique<gateway::ProviderHttpClient>(clock, *secrets, provider->url(), QString(), std::chrono::seconds(5));
    store = std::make_unique<gateway::SmsStore>(*db);
    sender = std::make_unique<gateway::SmsSender>(*store, *providerClient);
    dispatcher = std::make_unique<gateway::ScheduledSmsDispatcher>(*store, *sender, clock);
    gateway->functions().add(std::make_unique<gateway::SendSmsFunction>(*store, *sender, clock));
    gateway->functions().add(std::make_unique<gateway::SmsWebhookFunction>(*db, *secrets, clock));
    // Has to follow both add calls, because the registered functions are asked which of their
    // paths need no token. Their paths lack the /functions/v1 prefix that requests carry, so it is
    // added here.
    for (const QString& path : gateway->functions().pathsWithoutToken()) {
        gateway->server().allowWithoutApiKey({QStringLiteral("/functions/v1") + path});
    }
}

void SmsBackendTest::TearDown() {
    // An empty tag would shorten the pattern to '+1646%', which also matches numbers that are not
    // this test's.
    if (BackendClient::configured() && !tag.isEmpty()) {
        const QString numbers = QStringLiteral("'+1646") + tag + QStringLiteral("%'");
        client.sql(QStringLiteral("delete from sms_threads where our_number like %1 or contact_number like %1; "
                                  "delete from sms_logs where to_number like %1 or from_number like %1; "
                                  "delete from internal.sms_opt_outs where phone_number like %1; "
                                  "delete from phone_numbers where phone_number like %1")
                       .arg(numbers));
        // Comes after the deletes, so the test's numbers no longer hold the users when their own
        // lines return. "is distinct from" also matches a line whose holder is now null, which <>
        // would not, and leaves alone a line that kept its user. nullif turns the empty text made
        // by the coalesce in SetUp back into null before the uuid cast.
        for (const QStringList& line : m_lines) {
            client.sql(QStringLiteral("update phone_numbers set assigned_user_id = '%2', routing_type = '%3', "
                                      "routing_target = nullif('%4', '')::uuid where phone_number = '%1' "
                                      "and assigned_user_id is distinct from '%2'")
                           .arg(line.value(0), line.value(1), line.value(2), line.value(3)));
        }
    }
    dispatcher.reset();
    sender.reset();
    store.reset();
    providerClient.reset();
    db.reset();
    gateway.reset();
    provider.reset();
    ContactsLeadsTest::TearDown();
}

void SmsBackendTest::companyNumber(int n, const QString& who, const char* status) {
    // %2 has no quotes in the statement because it becomes either the bare word null or a user id
    // that brings its own.
    client.sql(QStringLiteral("insert into phone_numbers (phone_number, assigned_user_id, status) values ('%1', %2, '%3')")
                   .arg(number(n), who.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + userId(who) + QLatin1Char('\''),
                        QLatin1String(status)));
}

QNetworkReply* SmsBackendTest::startSend(const Json& body, const QString& who) {
    // Token times follow the test's clock, read anew on each call: after a three-minute advance
    // the next token is issued three minutes later and again lasts 3600 seconds.
    const qint64 now = clock.now().toSecsSinceEpoch();
    const QByteArray token = gateway::Jwt::sign(Json{{"sub", userId(who).toStdString()}, {"role", "authenticated"},
                                                     {"aud", "authenticated"}, {"iat", now}, {"exp", now + 3600}},
                                                gateway->authenticator().keys().signingKey());
    QNetworkRequest request(QUrl(gateway->url().toString() + QStringLiteral("/functions/v1/send-sms")));
    request.setRawHeader("apikey", gateway->anonKey());
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setRawHeader("Content-Type", "application/json");
    return m_network.post(request, QByteArray::fromStdString(body.dump()));
}

void SmsBackendTest::providerTakes(const QString& providerId) {
    // The cost matters to the spend-limit tests: one message lifts a month at 2.00 to 2.015, past
    // a limit of 2.01.
    provider->script(QStringLiteral("/v2/messages"), 200,
                     QByteArray::fromStdString(Json{{"data", {{"id", providerId.toStdString()}, {"parts", 2},
                                                              {"encoding", "GSM-7"}, {"cost", {{"amount", "0.0150"}, {"currency", "USD"}}}}}}
                                                   .dump()));
}

void SmsBackendTest::providerRefuses(int status, const char* detail) {
    provider->script(QStringLiteral("/v2/messages"), status,
                     QByteArray::fromStdString(Json{{"errors", Json::array({{{"code", "40310"}, {"title", "Invalid 'to' address"},
                                                                             {"detail", detail}}})}}
                                                   .dump()));
}

void SmsBackendTest::providerDown() {
    // The HTTP client keeps the address it was given in SetUp, where nothing listens any more. The
    // stub's record of calls goes with it, so providerCalls answers 0 from here on; read the count
    // first if it matters.
    provider.reset();
}

int SmsBackendTest::providerCalls() const {
    return provider ? static_cast<int>(provider->received().size()) : 0;
}

Reply SmsBackendTest::event(const QString& id, const char* type, const Json& payload, bool signedEvent) {
    // The inherited client points at the running backend, so the delivery needs one aimed at this
    // gateway. SignedWebhook keeps only a reference to it, so it must stay alive until the answer
    // is in.
    BackendClient local;
    local.url = gateway->url().toString();
    const SignedWebhook webhook(local, kWebhookKey);
    const QByteArray body = SignedWebhook::event(id, type, payload);
    return signedEvent ? webhook.signedDelivery("telnyx-sms-webhook", body) : webhook.deliver("telnyx-sms-webhook", body, {});
}

Json SmsBackendTest::rowJson(const QString& query) const {
    // A query without rows yields the text null and so a null Json; with exceptions off, text that
    // does not parse gives a discarded value instead of a throw. Indexing a non-const null result
    // by column gives null again, so a missing row and a null column look the same there.
    const QString text = value(QStringLiteral("select coalesce((select row_to_json(r) from (%1) r limit 1), 'null')::text").arg(query));
    return Json::parse(text.toStdString(), nullptr, false);
}

Json SmsBackendTest::logRow(const QString& id) const {
    return rowJson(QStringLiteral("select status, error_message, provider_message_id, segments, cost::float8 as cost, from_number, "
                                  "to_number, body, direction, thread_id, user_id, contact_id, scheduled_for is not null as scheduled "
                                  "from sms_logs where id = '%1'")
                       .arg(id));
}

Json SmsBackendTest::thread(const QString& ourNumber, const QString& theirNumber) const {
    return rowJson(QStringLiteral("select id, assigned_user_id, contact_id, unread_count, last_message_preview from sms_threads "
                                  "where our_number = '%1' and contact_number = '%2'")
                       .arg(ourNumber, theirNumber));
}

int SmsBackendTest::logsTo(const QString& number) const {
    // Both columns are searched because a company number is in to_number on a received message and
    // in from_number on a sent one.
    return count(QStringLiteral("select 1 from sms_logs where to_number = '%1' or from_number = '%1'").arg(number));
}

}  // namespace zelmo::backend_tests
