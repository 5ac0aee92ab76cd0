/*
 * Reads and writes a single text under one preferences key, with an absent key and an empty text
 * both treated as nothing stored. Both save methods go through `write`, which logs a failed store
 * instead of throwing, so their callers are not told of it.
 */
#include "ringlane/utils/preferences_storage.h"

#include "platform/preferences_store.h"
#include "ringlane/utils/logging/global_logger.h"
#include <stdexcept>

namespace zelmo::ringlane {
namespace {

std::shared_ptr<PreferencesStore>& store() {
    static std::shared_ptr<PreferencesStore> instance;
    // Testing on each call, not only at first use, also brings back the default after `setStore`
    // was given null, so `write` has an object to dereference.
    if (!instance) {
        instance = std::make_shared<PreferencesStore>();
    }
    return instance;
}

void write(const QString& text) {
    PreferencesStore& preferences = *store();
    // Clearing what is already clear would only touch the user's file.
    if (text.isEmpty() && preferences.string(PreferencesStorage::notificationKey).value_or(QString()).isEmpty()) {
        return;
    }
    if (!preferences.setString(PreferencesStorage::notificationKey, text)) {
        GlobalLogger::w(QStringLiteral("Could not store the push metadata"));
    }
}

}  // namespace

const QString PreferencesStorage::notificationKey = QStringLiteral("com.zelmo.ringlane.push_metadata");

void PreferencesStorage::saveMetadata(const QString& text) {
    write(text);
}

QCoro::Task<> PreferencesStorage::saveString(QString text) {
    write(text);
    co_return;
}

QCoro::Task<QString> PreferencesStorage::getString() {
    co_return store()->string(notificationKey).value_or(QString());
}

QCoro::Task<std::optional<Json>> PreferencesStorage::getMetaData() {
    const QString text = store()->string(notificationKey).value_or(QString());
    if (text.isEmpty()) {
        co_return std::nullopt;
    }
    // Cleared before parsing, so that a malformed text throws once and, if the clearing was
    // stored, the next read finds nothing.
    saveMetadata(QString());
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) {
        throw std::runtime_error("The stored push metadata is not a JSON object");
    }
    co_return decoded;
}

void PreferencesStorage::setStore(std::shared_ptr<PreferencesStore> replacement) {
    store() = std::move(replacement);
}

}  // namespace zelmo::ringlane
