/*
 * Builds a gateway inside the test process and drives it over HTTP. The constructor writes the
 * provider key, mounts the storage service and adds the functions; start signs a token for a
 * seeded account and posts to one of them, and invoke waits for that reply. The row helpers insert
 * as the database owner and note ids, and the destructor deletes by those notes. Without a
 * configured backend, constructor and destructor return early, so a skipped test can still own the
 * object.
 */
#include "records_gateway.h"

#include "auth/jwt.h"
#include "calls/hangup_call_function.h"
#include "db/transaction.h"
#include "records/get_recording_url_function.h"
#include "records/get_voicemail_audio_function.h"
#include "records/process_conversation_ai_function.h"

#include <testing/event_loop.h>

#include <QDir>
#include <QFile>
#include <QNetworkRequest>

#include <chrono>

namespace zelmo::backend_tests {

// Members are built in the order the header declares them, whatever the order here: owner comes
// before db, and clock, secrets and provider before providerClient. Moving a declaration in the
// header can hand one of these constructors an object that does not exist yet.
RecordsGateway::RecordsGateway()
    : db(owner.authenticatorDb().toUtf8()),
      providerClient(clock, secrets, provider.url(), {}, std::chrono::seconds(10)),
      files(QDir(gateway.stateDir()).filePath(QStringLiteral("storage"))),
      storage(db, gateway.authenticator(), QDir(gateway.stateDir()).filePath(QStringLiteral("storage"))) {
    if (!available()) {
        return;
    }
    db.open();
    // QFile creates a file but not its parent directory, so the directory has to come first.
    QDir(gateway.stateDir()).mkpath(QStringLiteral("secrets"));
    QFile key(QDir(gateway.stateDir()).filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
    key.open(QIODevice::WriteOnly);
    // The mode is narrowed before the key is written, so the key's bytes do not sit in the file
    // under the mode it was created with.
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    key.write(kApiKey);
    key.close();
    // The service reads the same directory that files writes to, so what storeObject puts there
    // can be downloaded through the gateway.
    gateway.server().addService(QStringLiteral("/storage/v1"), &storage);
    gateway.functions().add(std::make_unique<gateway::GetRecordingUrlFunction>(recordings, telephony, links));
    gateway.functions().add(std::make_unique<gateway::GetVoicemailAudioFunction>(db, links));
    gateway.functions().add(std::make_unique<gateway::ProcessConversationAiFunction>(queue));
    gateway.functions().add(std::make_unique<gateway::HangupCallFunction>(callLogs, telephony));
}

RecordsGateway::~RecordsGateway() {
    if (!available()) {
        return;
    }
    for (const QString& id : m_recordings) {  // files fetched on playback
        // Matches the recording's id with whatever extension the fetch chose: id ab12 finds
        // ab12.mp3 but not ab123.mp3. These objects are made by the gateway during a test, so
        // m_objects does not know them.
        owner.sql(QStringLiteral("delete from storage.objects where bucket_id = 'call-recordings' and name like '%1.%'").arg(id));
    }
    for (const QString& id : m_calls) {
        owner.sql(QStringLiteral("delete from call_logs where id = '%1'").arg(id));
    }
    for (const QString& id : m_voicemails) {
        owner.sql(QStringLiteral("delete from voicemails where id = '%1'").arg(id));
    }
    for (const auto& [bucket, name] : m_objects) {
        owner.sql(QStringLiteral("delete from storage.objects where bucket_id = '%1' and name = '%2'").arg(bucket, name));
    }
}

// Takes the first column of the first row. insert depends on this to read the id from a "returning
// id" clause.
QString RecordsGateway::value(const QString& query) const { return owner.sql(query).value(0).value(0); }

// Looked up once per role and then kept, since each token and each new call log needs it again.
QString RecordsGateway::userId(const QString& role) {
    if (!m_users.contains(role)) {
        m_users.insert(role, value(QStringLiteral("select id from profiles where email = '%1'").arg(owner.email(role))));
    }
    return m_users.value(role);
}

QByteArray RecordsGateway::token(const QString& role) {
    // Both times come from the manual clock the gateway was built on. Issued at second 1000, a
    // token ends at 4600; because start signs a new one per request, a test may advance the clock
    // far between two requests.
    const qint64 now = clock.now().toSecsSinceEpoch();
    return gateway::Jwt::sign(Json{{"sub", userId(role).toStdString()}, {"role", "authenticated"}, {"aud", "authenticated"},
                                   {"iat", now}, {"exp", now + 3600}},
                              gateway.authenticator().keys().signingKey());
}

// Returns with the request still under way. It gets its answer while an event loop runs, so the
// caller has to pump or await the reply.
QNetworkReply* RecordsGateway::start(const char* function, const Json& body, const QString& role) {
    QNetworkRequest request(QUrl(gateway.url().toString() + QStringLiteral("/functions/v1/") + QLatin1String(function)));
    request.setRawHeader("apikey", gateway.anonKey());
    request.setRawHeader("Authorization", "Bearer " + token(role));
    request.setRawHeader("Content-Type", "application/json");
    return m_network.post(request, QByteArray::fromStdString(body.dump()));
}

Reply RecordsGateway::invoke(const char* function, const Json& body, const QString& role) {
    return awaitReply(start(function, body, role));
}

// Adds no key or token of its own, so the link has to carry its own permission.
Reply RecordsGateway::fetch(const QString& url, const BackendClient::Headers& headers) {
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return awaitReply(m_network.get(request));
}

QString RecordsGateway::insert(const QString& table, const QString& statement, const QString& columns) {
    const QString id = value(statement);
    if (!columns.isEmpty()) {
        // A second statement lets columns override what the insert set, such as the status callLog
        // starts with. The three values are filled in by one arg call, so a percent sign followed
        // by a digit inside columns is not taken for a place marker.
        owner.sql(QStringLiteral("update %1 set %2 where id = '%3'").arg(table, columns, id));
    }
    return id;
}

QString RecordsGateway::callLog(const QString& role, const QString& columns) {
    const QString id = insert(QStringLiteral("call_logs"),
                              QStringLiteral("insert into call_logs (user_id, direction, from_number, to_number, status) "
                                             "values ('%1', 'outbound', '+12125550111', '+12125550199', 'answered') returning id")
                                  .arg(userId(role)),
                              columns);
    m_calls << id;
    return id;
}

QString RecordsGateway::recording(const QString& callLogId, const QString& columns) {
    const QString id = insert(QStringLiteral("recordings"),
                              QStringLiteral("insert into recordings (call_log_id) values ('%1') returning id").arg(callLogId), columns);
    m_recordings << id;
    return id;
}

QString RecordsGateway::voicemail(const QString& assignedRole, const QString& columns) {
    const QString id = insert(QStringLiteral("voicemails"),
                              QStringLiteral("insert into voicemails (from_number, to_number, assigned_to) "
                                             "values ('+12125550177', '+12125550111', '%1') returning id")
                                  .arg(userId(assignedRole)),
                              columns);
    m_voicemails << id;
    return id;
}

void RecordsGateway::storeObject(const QString& bucket, const QString& name, const QByteArray& bytes, const QByteArray& contentType) {
    gateway::Transaction tx(db, gateway::Identity::service(), false);
    files.put(tx, gateway::ObjectPath{bucket, name}, bytes, contentType);
    // Noted for removal only once the commit is through.
    tx.commit();
    m_objects.append({bucket, name});
}

}  // namespace zelmo::backend_tests
