#include "platform/preferences_store.h"

namespace zelmo {

PreferencesStore::PreferencesStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelmo"),
                                             QStringLiteral("marlinvox"))) {}

PreferencesStore::PreferencesStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

std::optional<QString> PreferencesStore::string(const QString& key) const {
    const QVariant value = m_settings->value(key);
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool PreferencesStore::setString(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    return commit();
}

bool PreferencesStore::remove(const QString& key) {
    m_settings->remove(key);
    return commit();
}

bool PreferencesStore::commit() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace zelmo
