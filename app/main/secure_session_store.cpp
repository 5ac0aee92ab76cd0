/*
 * Keeps two byte values in the platform's secure storage, each under its own fixed key. The public
 * methods only choose the key and pass on to read(), write() or remove(), which await the storage
 * client and turn an engine::ChannelError into nullopt or false. Other exceptions pass through to
 * the awaiting caller.
 */
#include "main/secure_session_store.h"

#include "engine/channel_error.h"

namespace zelmo {
namespace {

// The service and key the session has always been kept under, so one stored by an earlier build
// still restores.
const QString kKey = QStringLiteral("auth_session");
const QString kCodeVerifierKey = QStringLiteral("auth_code_verifier");

}  // namespace

SecureSessionStore::SecureSessionStore(engine::BinaryMessenger& messenger) : m_storage(messenger) {}

QCoro::Task<std::optional<QByteArray>> SecureSessionStore::load() { return read(kKey); }

QCoro::Task<bool> SecureSessionStore::save(QByteArray session) { return write(kKey, std::move(session)); }

QCoro::Task<bool> SecureSessionStore::clear() { return remove(kKey); }

QCoro::Task<std::optional<QByteArray>> SecureSessionStore::loadCodeVerifier() { return read(kCodeVerifierKey); }

QCoro::Task<bool> SecureSessionStore::saveCodeVerifier(QByteArray verifier) {
    return write(kCodeVerifierKey, std::move(verifier));
}

QCoro::Task<bool> SecureSessionStore::clearCodeVerifier() { return remove(kCodeVerifierKey); }

// A key without a value and a failed call both give nullopt, so callers can't tell them apart. A
// stored empty text comes back as an empty array, not nullopt.
QCoro::Task<std::optional<QByteArray>> SecureSessionStore::read(QString key) {
    std::optional<QString> stored;
    try {
        stored = co_await m_storage.read(key);
    } catch (const engine::ChannelError&) {
        co_return std::nullopt;
    }
    co_return stored ? std::optional<QByteArray>(stored->toUtf8()) : std::nullopt;
}

QCoro::Task<bool> SecureSessionStore::write(QString key, QByteArray value) {
    try {
        // The client takes text, so value must be valid UTF-8 to come back from read() byte for
        // byte.
        co_await m_storage.write(key, QString::fromUtf8(value));
    } catch (const engine::ChannelError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SecureSessionStore::remove(QString key) {
    try {
        co_await m_storage.remove(key);
    } catch (const engine::ChannelError&) {
        co_return false;
    }
    co_return true;
}

}  // namespace zelmo
