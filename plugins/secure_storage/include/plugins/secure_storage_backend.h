#pragma once

#include <QString>

#include <functional>

namespace zelmo::plugins {

// The store behind the secure-storage channel. Each operation answers through its callback, at
// most once, possibly never (a keyring waiting for a password prompt nobody sees).
class SecureStorageBackend {
public:
    enum class Status { Ok, NotFound, Failed };
    struct Result {
        Status status = Status::Failed;
        QString value;
        QString error;
    };
    using Callback = std::function<void(const Result& result)>;

    virtual ~SecureStorageBackend() = default;
    virtual void read(const QString& key, Callback done) = 0;
    virtual void write(const QString& key, const QString& value, Callback done) = 0;
    virtual void remove(const QString& key, Callback done) = 0;
};

}  // namespace zelmo::plugins
