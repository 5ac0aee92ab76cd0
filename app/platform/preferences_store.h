#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// The user's key-value preferences (theme mode, audio settings, remembered accounts): an INI file
// per user. Never a place for a secret; those go to secure storage.
class PreferencesStore {
public:
    PreferencesStore();
    explicit PreferencesStore(const QString& filePath);

    std::optional<QString> string(const QString& key) const;
    // False when the store could not be written.
    bool setString(const QString& key, const QString& value);
    bool remove(const QString& key);

private:
    bool commit();

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace zelmo
