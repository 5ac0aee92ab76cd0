#pragma once

#include "backend_client.h"
#include "in_process_gateway.h"
#include "stub_provider.h"

#include "calls/call_log_store.h"
#include "calls/hangup_call_function.h"
#include "calls/telephony_provider.h"
#include "db/pg_connection.h"
#include "outbound/provider_http_client.h"
#include "records/analysis_queue.h"
#include "records/audio_link.h"
#include "records/recording_store.h"
#include "secrets/secret_store.h"
#include "storage/object_files.h"
#include "storage/storage_service.h"

#include <base/manual_clock.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <optional>

namespace zelmo::backend_tests {

// The call-record functions ("get-recording-url", "get-voicemail-audio", "process-conversation-ai",
// "hangup-call") and signed storage downloads on a gateway inside the test, over the test database,
// with a stub provider and a manual clock (provider time limits are advanced, never waited for).
// Callers are the seeded accounts, with tokens of this gateway's keys. Rows made through it are
// removed when it goes.
class RecordsGateway {
public:
    static constexpr const char* kApiKey = "KEY-records-test";

    RecordsGateway();
    ~RecordsGateway();

    static bool available() { return BackendClient::configured(); }

    // Calls a function as the seeded account of `role` and waits for the answer.
    Reply invoke(const char* function, const Json& body, const QString& role);
    // Starts a call without waiting (for answers that depend on the clock).
    QNetworkReply* start(const char* function, const Json& body, const QString& role);
    // GET of a link the gateway gave, with extra headers.
    Reply fetch(const QString& url, const BackendClient::Headers& headers = {});

    QString userId(const QString& role);
    // A call log of `role`'s user (its id); `columns` are extra "column = value" SQL assignments.
    QString callLog(const QString& role, const QString& columns = {});
    // A recording of the call (its id), e.g. "provider_recording_id = 'x', expires_at = now() - interval '1 day'".
    QString recording(const QString& callLogId, const QString& columns = {});
    QString voicemail(const QString& assignedRole, const QString& columns = {});
    // Stores bytes as an object, as the seed does for audio it made.
    void storeObject(const QString& bucket, const QString& name, const QByteArray& bytes, const QByteArray& contentType);
    // One value of an owner-side query.
    QString value(const QString& query) const;
    int count(const QString& query) const { return value(QStringLiteral("select count(*) from (%1) t").arg(query)).toInt(); }

    ManualClock clock;
    gateway_testing::InProcessGateway gateway{clock};
    gateway_testing::StubProvider provider;
    BackendClient owner;  // SQL as the database owner; sign-ins on the test backend
    gateway::PgConnection db;
    gateway::SecretStore secrets{gateway.stateDir()};
    gateway::ProviderHttpClient providerClient;
    gateway::TelephonyProvider telephony{providerClient};
    gateway::ObjectFiles files;
    gateway::StorageService storage;
    gateway::RecordingStore recordings{db, files};
    gateway::AudioLink links{gateway.authenticator(), gateway.url().toString()};
    gateway::AnalysisQueue queue{db};
    gateway::CallLogStore callLogs{db};

private:
    QByteArray token(const QString& role);
    QString insert(const QString& table, const QString& statement, const QString& columns);

    QNetworkAccessManager m_network;
    QHash<QString, QString> m_users;
    QStringList m_calls;
    QStringList m_recordings;
    QStringList m_voicemails;
    QList<QPair<QString, QString>> m_objects;
};

}  // namespace zelmo::backend_tests
