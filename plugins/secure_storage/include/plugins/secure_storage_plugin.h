#pragma once

#include "base/clock.h"
#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"
#include "plugins/secure_storage_backend.h"

#include <chrono>
#include <memory>

namespace zelmo::plugins {

// Serves the secure-storage channel from a backend, bounding every call by a time-out: a call
// that fails or does not answer in time is "unavailable", never a hang.
class SecureStoragePlugin : public engine::Plugin {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    SecureStoragePlugin(engine::BinaryMessenger& messenger, std::unique_ptr<SecureStorageBackend> backend,
                        Clock& clock, std::chrono::milliseconds timeout = kDefaultTimeout);

private:
    QCoro::Task<QCborValue> handle(const engine::MethodCall& call);
    QCoro::Task<SecureStorageBackend::Result> run(const QString& method, const QString& key, const QString& value);

    engine::MethodChannel m_channel;
    std::unique_ptr<SecureStorageBackend> m_backend;
    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

}  // namespace zelmo::plugins
