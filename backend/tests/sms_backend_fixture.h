#pragma once

#include "contacts_leads_fixture.h"
#include "in_process_gateway.h"
#include "stub_provider.h"

#include "db/pg_connection.h"
#include "messaging/scheduled_sms_dispatcher.h"
#include "messaging/sms_sender.h"
#include "messaging/sms_store.h"
#include "outbound/provider_http_client.h"
#include "secrets/secret_store.h"

#include <base/manual_clock.h>

#include <QNetworkAccessManager>

#include <memory>

namespace zelmo::backend_tests {

// "send-sms", "telnyx-sms-webhook" and the scheduled-message dispatcher on a gateway inside the test,
// over the running backend's database, with a provider stub that the test scripts (or takes away).
// The clock starts at the real time, so signed events and the database's times agree with it. The
// numbers, conversations, messages and opt-outs a test makes carry its tag and are removed after it.
class SmsBackendTest : public ContactsLeadsTest {
protected:
    static constexpr const char* kWebhookKey = "sms-webhook-key-test";

    void SetUp() override;
    void TearDown() override;

    // A company number of this test held by `who` (or nobody).
    void companyNumber(int n, const QString& who, const char* status = "active");
    // "send-sms" as `who`; started without waiting for the answer.
    Reply send(const Json& body, const QString& who) { return awaitReply(startSend(body, who)); }
    QNetworkReply* startSend(const Json& body, const QString& who);
    // The provider takes the next messages, answering this id (and parts and cost).
    void providerTakes(const QString& providerId);
    void providerRefuses(int status, const char* detail);
    // No provider at all: connections to it are refused.
    void providerDown();
    int providerCalls() const;
    // One event to "telnyx-sms-webhook", signed with the test's key unless `signedEvent` is false.
    Reply event(const QString& id, const char* type, const Json& payload, bool signedEvent = true);

    // Owner-side reads of this test's rows.
    Json logRow(const QString& id) const;
    Json thread(const QString& ourNumber, const QString& theirNumber) const;
    int logsTo(const QString& number) const;

    ManualClock clock;
    std::unique_ptr<gateway_testing::InProcessGateway> gateway;
    std::unique_ptr<gateway_testing::StubProvider> provider;
    std::unique_ptr<gateway::PgConnection> db;
    std::unique_ptr<gateway::SecretStore> secrets;
    std::unique_ptr<gateway::ProviderHttpClient> providerClient;
    std::unique_ptr<gateway::SmsStore> store;
    std::unique_ptr<gateway::SmsSender> sender;
    std::unique_ptr<gateway::ScheduledSmsDispatcher> dispatcher;

private:
    Json rowJson(const QString& query) const;

    // The demo accounts' lines as the test found them: giving a user a number of the test's takes their
    // own line off them, so the lines are handed back afterwards.
    QList<QStringList> m_lines;

    QNetworkAccessManager m_network;
};

}  // namespace zelmo::backend_tests
