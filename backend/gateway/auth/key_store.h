#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// The signing secret of this installation. Generated on first start into the state folder (owner-only
// file), never printed. The project keys are long-lived tokens signed with it: "anon" for the
// application, "service_role" for developer tools and tests.
class KeyStore {
public:
    explicit KeyStore(const QString& stateDir);

    const QByteArray& signingKey() const { return m_key; }
    QByteArray anonKey() const;
    QByteArray serviceKey() const;
    // A separate key per purpose (e.g. reset-code digests), so no key serves two jobs.
    QByteArray derivedKey(const char* purpose) const;

private:
    QByteArray projectKey(const char* role) const;

    QByteArray m_key;
};

}  // namespace zelmo::gateway
