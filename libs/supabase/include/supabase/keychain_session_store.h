#pragma once

#include "supabase/session_store.h"

#include "base/clock.h"

#include <QString>

#include <chrono>

namespace zelmo::supabase {

// The session in the operating system's secret store (qtkeychain). A locked keyring can keep a call
// waiting forever, so every call is bounded by `timeout`; a call that runs out is treated as
// "store unavailable" (load gives nothing, writes report failure). Never falls back to plain storage.
class KeychainSessionStore final : public SessionStore {
public:
    KeychainSessionStore(QString service, QString key, Clock& clock,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<bool> clear() override;

private:
    QString m_service;
    QString m_key;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

}  // namespace zelmo::supabase
