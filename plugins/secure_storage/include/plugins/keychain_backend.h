#pragma once

#include "plugins/secure_storage_backend.h"

namespace zelmo::plugins {

// The desktop's secret service through qtkeychain. There is no fallback to a plain file: without
// a secret service the store is unavailable.
class KeychainBackend : public SecureStorageBackend {
public:
    explicit KeychainBackend(QString service);

    void read(const QString& key, Callback done) override;
    void write(const QString& key, const QString& value, Callback done) override;
    void remove(const QString& key, Callback done) override;

private:
    QString m_service;
};

}  // namespace zelmo::plugins
