/*
 * Holds the account as one JSON document in memory and mirrors it to account.json. load() reads
 * the file, and each update changes the document and then writes it out whole. With an empty state
 * folder there is no path, and the account lives in memory only.
 */
#include "telephony_sim/provider/provider_account.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zelmo::telsim {

ProviderAccount::ProviderAccount(QString stateDir)
    : m_path(stateDir.isEmpty() ? QString() : QDir(stateDir).filePath(QStringLiteral("account.json"))) {}

bool ProviderAccount::load(QString* error) {
    // A first run has no file yet; that is no error, and the initial data stays.
    if (m_path.isEmpty() || !QFile::exists(m_path)) {
        return true;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(m_path);
        return false;
    }
    const QByteArray text = file.readAll();
    // Parsing without exceptions gives a discarded value for bad text, which the object check
    // below refuses too.
    Json data = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!data.is_object()) {
        // Kept as it is for a person to look at; starting afresh would lose the account silently.
        *error = QStringLiteral("%1 does not hold a JSON object").arg(m_path);
        return false;
    }
    m_data = std::move(data);
    return true;
}

bool ProviderAccount::update(const std::function<void(Json&)>& change) {
    change(m_data);
    return save();
}

bool ProviderAccount::save() const {
    if (m_path.isEmpty()) {
        return true;
    }
    // The text goes to a temporary file that replaces the old one only on commit. An earlier write
    // error makes commit() fail, so checking its result is enough.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QByteArray::fromStdString(m_data.dump(2)));
    return file.commit();
}

}  // namespace zelmo::telsim
