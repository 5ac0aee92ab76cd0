#pragma once

#include "contacts_leads_fixture.h"
#include "in_process_gateway.h"

#include "db/pg_connection.h"
#include "outbound/provider_http_client.h"
#include "secrets/secret_store.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

#include <base/manual_clock.h>
#include <telephony_sim/provider/provider_api.h>

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace zelmo::backend_tests {

// The telephony administration functions on a gateway inside the test, over the running backend's
// database, against a provider stand-in inside the test too (its own account, scripts and request
// records). The provider client and the stand-in share one manual clock, so provider delays and
// the gateway's time-out are driven by the test. Numbers carry the test's tag (+1646<tag>NN) and are removed
// afterwards; the settings row and the rows a sync touches are put back as they were.
class TelephonyAdminTest : public ContactsLeadsTest {
protected:
    static constexpr const char* kApiKey = "KEY-admin-fn-test-0123456789";
    static constexpr std::chrono::milliseconds kTimeout{10000};

    void SetUp() override;
    void TearDown() override;

    // A function call as `who` ("super-admin", "admin", "agent", "member"; empty: no session).
    QNetworkReply* start(const QString& function, const Json& body, const QString& who = QStringLiteral("super-admin"));
    // Waits for the answer, moving the clock by nothing on the way (scripts without a delay wait
    // for that).
    Reply finish(QNetworkReply* reply);
    Reply call(const QString& function, const Json& body, const QString& who = QStringLiteral("super-admin")) {
        return finish(start(function, body, who));
    }

    // The stand-in's account: `forSale` and `owned` numbers of this test (by n), plus the
    // connection "conn-<tag>", messaging profile "mp-<tag>" and outbound voice profile "ovp-<tag>"
    // and a balance of 100.00.
    void account(const std::vector<int>& forSale, const std::vector<int>& owned = {});
    // The account also owns every number the database holds that is not this test's, as the
    // database has it, so a sync leaves them be (and the rows a sync touches anyway are restored).
    void mirrorOtherNumbers();
    // The settings row names the stand-in's connection and profiles.
    void useTestProfiles();
    // Requests the stand-in received to `path` (any query).
    int requestsTo(const QString& path) const;
    // A column of this test's number n, as text ("" for none, "-" when there is no row).
    QString column(int n, const char* name) const;

    ManualClock clock;
    // The gateway's own timers (connection time-outs, token checks) keep to a clock of their own, so
    // the clock's pending timers are the provider's and the provider client's alone.
    ManualClock gatewayClock;
    std::unique_ptr<telsim::ProviderApi> provider;
    std::unique_ptr<gateway_testing::InProcessGateway> gateway;

private:
    std::unique_ptr<gateway::PgConnection> m_db;
    std::unique_ptr<gateway::SecretStore> m_secrets;
    std::unique_ptr<gateway::ProviderHttpClient> m_client;
    std::unique_ptr<gateway::NumberStore> m_store;
    std::unique_ptr<gateway::NumberProvider> m_provider;
    QNetworkAccessManager m_network;
    QString m_savedSettings;
};

}  // namespace zelmo::backend_tests
