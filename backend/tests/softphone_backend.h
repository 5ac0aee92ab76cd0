#pragma once

#include "backend_client.h"

#include <QHash>

namespace zelmo::backend_tests {

// The softphone's functions and tables on the running backend, used as the seeded accounts (each
// signed in once). Rows are read as the database owner.
class SoftphoneBackend {
public:
    explicit SoftphoneBackend(const BackendClient& client) : m_client(client) {}

    QByteArray token(const QString& role);
    QString userId(const QString& role);
    Reply invoke(const char* function, const Json& body, const QString& role);
    Reply invokeRaw(const char* function, const QByteArray& body, const QString& role);
    Reply rest(const QByteArray& method, const QString& path, const Json& body, const QString& role);

    // The first row of a query as a JSON object (null when there is none).
    Json row(const QString& query) const;
    int count(const QString& query) const;
    Json callLog(const QString& id) const;
    // Puts the demo lines back as seeded: the agent's and super admin's own numbers, the shared line
    // as the default caller ID, the do-not-call demo number.
    void resetDemoLines() const;
    // A new outbound call log of `role` (its id), as the softphone registers it before dialling.
    QString outboundCall(const QString& role, const QString& to = QStringLiteral("+12125550199"));

    static QString newUuid();

private:
    struct Session {
        QByteArray token;
        QString userId;
    };
    const Session& session(const QString& role);

    const BackendClient& m_client;
    QHash<QString, Session> m_sessions;
};

}  // namespace zelmo::backend_tests
