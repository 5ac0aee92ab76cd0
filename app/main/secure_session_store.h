#pragma once

#include "platform/secure_storage_client.h"

#include "supabase/session_store.h"

#include <QString>

namespace zelmo {

// The backend session (it holds the refresh token) and the code verifier of a pending sign-in link,
// in the operating system's credential store through the secure-storage plug-in, which bounds every
// call by its time-out. A store that fails or
// does not answer behaves as empty and reports failed writes; the session never goes elsewhere.
class SecureSessionStore final : public supabase::SessionStore {
public:
    explicit SecureSessionStore(engine::BinaryMessenger& messenger);

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<bool> clear() override;
    QCoro::Task<std::optional<QByteArray>> loadCodeVerifier() override;
    QCoro::Task<bool> saveCodeVerifier(QByteArray verifier) override;
    QCoro::Task<bool> clearCodeVerifier() override;

private:
    QCoro::Task<std::optional<QByteArray>> read(QString key);
    QCoro::Task<bool> write(QString key, QByteArray value);
    QCoro::Task<bool> remove(QString key);

    SecureStorageClient m_storage;
};

}  // namespace zelmo
