#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::backend_tests {

// Sets (or, with no value, removes) one secret file of the running backend for the life of the
// object, as `backend/run secret set` would, and puts back what was there before. The backend's state
// folder is the one holding ZELMO_BACKEND_ACCOUNTS.
class ScopedSecret {
public:
    ScopedSecret(const QString& name, std::optional<QByteArray> value);
    ~ScopedSecret();
    ScopedSecret(const ScopedSecret&) = delete;
    ScopedSecret& operator=(const ScopedSecret&) = delete;

    void set(const std::optional<QByteArray>& value) const;
    // The running backend's state folder (and so its gateway.log and secrets/).
    static QString stateDir();

private:
    QString m_path;
    std::optional<QByteArray> m_previous;
};

}  // namespace zelmo::backend_tests
