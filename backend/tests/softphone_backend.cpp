/*
 * Gives the tests one way into the softphone's server functions, REST tables and database, all
 * through a single borrowed BackendClient. A call made as a role takes its token from a session
 * cache that signs the role in on first use, then goes out over HTTP. Row reads, counts and the
 * reset of the demo lines skip the roles and run as plain SQL. That split lets a test act as a
 * user and then check what was really stored.
 */
#include "softphone_backend.h"

#include <QUuid>

namespace zelmo::backend_tests {

const SoftphoneBackend::Session& SoftphoneBackend::session(const QString& role) {
    auto it = m_sessions.find(role);
    if (it == m_sessions.end()) {
        const Json signedIn = m_client.signIn(role);
        it = m_sessions.insert(role, {QByteArray::fromStdString(signedIn.value("access_token", std::string())),
                                      QString::fromStdString(signedIn["user"].value("id", std::string()))});
    }
    // The reference points into the hash, and signing in another role can move its entries, so
    // token() and userId() copy their field out at once.
    return *it;
}

QByteArray SoftphoneBackend::token(const QString& role) { return session(role).token; }

QString SoftphoneBackend::userId(const QString& role) { return session(role).userId; }

Reply SoftphoneBackend::invoke(const char* function, const Json& body, const QString& role) {
    return invokeRaw(function, QByteArray::fromStdString(body.dump()), role);
}

// Takes bytes rather than Json so that a test can send a body that does not parse; invoke() ends
// here too.
Reply SoftphoneBackend::invokeRaw(const char* function, const QByteArray& body, const QString& role) {
    return m_client.send("POST", QStringLiteral("/functions/v1/") + QLatin1String(function), body, {}, token(role));
}

Reply SoftphoneBackend::rest(const QByteArray& method, const QString& path, const Json& body, const QString& role) {
    // A null body is sent as no bytes, not as the text "null", which suits GET and DELETE. The
    // Prefer header makes PostgREST return the written rows, so a write that matched nothing shows
    // up as an empty list.
    return m_client.send(method, QStringLiteral("/rest/v1/") + path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                         {{"Prefer", "return=representation"}}, token(role));
}

Json SoftphoneBackend::row(const QString& query) const {
    // The query becomes a subquery, so it must be a single select without a closing semicolon.
    const auto rows = m_client.sql(QStringLiteral("select row_to_json(t) from (%1) t limit 1").arg(query));
    if (rows.isEmpty()) {
        return Json();
    }
    const QByteArray text = rows.first().first().toUtf8();
    // With exceptions off, text that is not JSON yields a discarded value instead of throwing.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

int SoftphoneBackend::count(const QString& query) const {
    return m_client.sql(QStringLiteral("select count(*) from (%1) t").arg(query)).value(0).value(0).toInt();
}

Json SoftphoneBackend::callLog(const QString& id) const {
    return row(QStringLiteral("select * from call_logs where id = '%1'").arg(id));
}

void SoftphoneBackend::resetDemoLines() const {
    // Can be run before every test: the updates set fixed values and the insert skips a number
    // already listed. The pairs in the first where tie each number to one profile, so the agent
    // gets ...0111 and the super admin ...0110.
    m_client.sql(QStringLiteral(
        "update phone_numbers n set assigned_user_id = p.id, status = 'active' from profiles p "
        " where (n.phone_number, p.email) in (('+12125550111', 'agent@zelmo.local'), ('+12125550110', 'super-admin@zelmo.local'));"
        "update phone_numbers set assigned_user_id = null, status = 'active' where phone_number = '+12125550100';"
        "update telnyx_settings set default_caller_id = '+12125550100';"
        "insert into dnc_list (phone_number, source) values ('+12125550106', 'manual') on conflict do nothing;"));
}

QString SoftphoneBackend::outboundCall(const QString& role, const QString& to) {
    // A fresh client_call_id per call makes the server register a new call instead of repeating an
    // earlier one. A reply without call_log_id gives an empty id.
    const Reply reply = invoke("register-outbound-intent", {{"client_call_id", newUuid().toStdString()}, {"to_number", to.toStdString()}}, role);
    return QString::fromStdString(reply.json().value("call_log_id", std::string()));
}

QString SoftphoneBackend::newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace zelmo::backend_tests
