#pragma once

#include "engine/method_channel.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// The operating system's credential store, through the secure-storage plug-in.
//
// Channel "zelmo/secure_storage" (method calls, map arguments):
//   read   {key: text}               -> text, or null when nothing is stored under the key
//   write  {key: text, value: text}  -> null
//   delete {key: text}               -> null (also when nothing was stored)
// Errors: "unavailable" when the keyring fails or does not answer within its time-out (a locked
// keyring can wait forever for a password prompt); "bad_arguments" for an empty key or a
// non-text value. Callers treat "unavailable" as "nothing remembered", never as a reason to
// keep the secret elsewhere.
class SecureStorageClient {
public:
    explicit SecureStorageClient(engine::BinaryMessenger& messenger);

    // All throw engine::ChannelError.
    QCoro::Task<std::optional<QString>> read(const QString& key);
    QCoro::Task<> write(const QString& key, const QString& value);
    QCoro::Task<> remove(const QString& key);

private:
    engine::MethodChannel m_channel;
};

}  // namespace zelmo
