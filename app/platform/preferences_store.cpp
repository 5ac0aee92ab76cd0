/*
 * Keeps typed preferences as text in an INI file through QSettings. The typed reads parse what
 * string() returns, and the typed writes format their value and pass it to setString(). Each write
 * or removal ends in commit(), so its result tells about the file and not just the copy in memory.
 */
#include "platform/preferences_store.h"

namespace zelmo {

PreferencesStore::PreferencesStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelmo"),
                                             QStringLiteral("marlinvox"))) {}

PreferencesStore::PreferencesStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

std::optional<QString> PreferencesStore::string(const QString& key) const {
    const QVariant value = m_settings->value(key);
    // An unquoted comma in the file makes a list, which is no single text.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList) {
        return std::nullopt;
    }
    return value.toString();
}

// An absent key compares unequal to both words and so falls through to absent, as do "1" and
// "True". Callers choose their own default.
std::optional<bool> PreferencesStore::boolean(const QString& key) const {
    const std::optional<QString> text = string(key);
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<qint64> PreferencesStore::integer(const QString& key) const {
    const std::optional<QString> text = string(key);
    bool ok = false;
    // A missing text leaves ok false, as does a number outside the qint64 range, so *text below is
    // read only when there is a text. "007" parses as 7, but "7" differs from "007" and the result
    // is absent.
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    // Only the canonical form: no blanks, plus signs or leading zeros that toLongLong would let by.
    return ok && QString::number(value) == *text ? std::optional(value) : std::nullopt;
}

// QSettings quotes a text that holds a comma, so "a,b" reads back as one text and not as a list.
bool PreferencesStore::setString(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    return commit();
}

bool PreferencesStore::setBoolean(const QString& key, bool value) {
    return setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool PreferencesStore::setInteger(const QString& key, qint64 value) {
    return setString(key, QString::number(value));
}

// QSettings also removes the keys below this one: removing "audio" takes "audio/volume" with it.
bool PreferencesStore::remove(const QString& key) {
    m_settings->remove(key);
    return commit();
}

// sync() writes pending changes and also takes in changes other processes made to the file, so a
// later read can differ from what was last set here.
bool PreferencesStore::commit() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace zelmo
