#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// The user's key-value preferences (theme mode, audio settings, remembered accounts): an INI file
// per user. Never a place for a secret; those go to secure storage.
//
// The file keeps every value as text, so a typed read parses it: a boolean is exactly "true" or
// "false", an integer exactly its decimal digits with an optional minus sign. A value of another
// kind (a hand-edited file, a key reused with another type) reads as absent rather than as a guess.
class PreferencesStore {
public:
    PreferencesStore();
    explicit PreferencesStore(const QString& filePath);

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // False when the store could not be written.
    bool setString(const QString& key, const QString& value);
    bool setBoolean(const QString& key, bool value);
    bool setInteger(const QString& key, qint64 value);
    bool remove(const QString& key);

private:
    bool commit();

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace zelmo
