/*
 * Keeps the login page's accounts in two stores: the records as one preferences entry, the
 * passwords one by one in the secure store. Each change reads the whole list, alters it and writes
 * it back before it touches a password, so a failed save of the list throws and leaves the
 * passwords as they were. The normalised e-mail ties a record to its password.
 */
#include "features/auth/data/remembered_accounts.h"

#include "core/utils/text/normalised_email.h"
#include "platform/preferences_store.h"
#include "platform/secure_storage_client.h"

#include <algorithm>

namespace zelmo {
namespace {

const QString kAccountsKey = QStringLiteral("remembered_accounts_v2");
constexpr int kMaxAccounts = 5;

// Normalises the e-mail itself, so callers may pass it as typed; doing it twice changes nothing.
QString passwordKey(const QString& email) {
    return QStringLiteral("remembered_pw_") + normalisedEmail(email);
}

}  // namespace

RememberedAccounts::RememberedAccounts(PreferencesStore& preferences, SecureStorageClient& secrets, Clock& clock)
    : m_preferences(preferences), m_secrets(secrets), m_clock(clock) {}

QCoro::Task<QList<RememberedAccount>> RememberedAccounts::load() {
    co_return read();
}

QCoro::Task<> RememberedAccounts::remember(QString email, QString fullName, QString password, QString role) {
    const QString key = normalisedEmail(email);
    // Taking out the old record first keeps one per e-mail. With five others stored, the list
    // grows to six: the first five are written and the sixth, the oldest, loses its password
    // below. If the e-mail was among the five, the list stays at five and nothing is dropped.
    QList<RememberedAccount> accounts = othersThan(key);
    accounts.prepend({key, fullName, role, m_clock.now().toLocalTime()});
    write(accounts.mid(0, kMaxAccounts));
    co_await m_secrets.write(passwordKey(key), password);
    // An account no longer offered takes its password out of the store with it.
    for (const RememberedAccount& dropped : accounts.mid(kMaxAccounts)) {
        co_await m_secrets.remove(passwordKey(dropped.email));
    }
}

QCoro::Task<> RememberedAccounts::forget(QString email) {
    write(othersThan(normalisedEmail(email)));
    co_await m_secrets.remove(passwordKey(email));
}

QCoro::Task<std::optional<QString>> RememberedAccounts::passwordFor(QString email) {
    co_return co_await m_secrets.read(passwordKey(email));
}

// The stored records, newest sign-in first. The preferences hold a JSON array of texts, each one encoded
// record.
QList<RememberedAccount> RememberedAccounts::read() const {
    QList<RememberedAccount> accounts;
    // Parsing is told not to throw, so damaged text gives a value that isn't an array and reads as
    // no accounts.
    const Json entries = Json::parse(m_preferences.string(kAccountsKey).value_or(QString()).toStdString(), nullptr, false);
    if (!entries.is_array()) {
        return accounts;
    }
    for (const Json& entry : entries) {
        if (!entry.is_string()) {
            continue;
        }
        if (auto account = RememberedAccount::fromJson(Json::parse(entry.get<std::string>(), nullptr, false))) {
            accounts.append(std::move(*account));
        }
    }
    // `remember` relies on this order when it cuts the tail off as the oldest. Equal times keep
    // their stored order.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const RememberedAccount& a, const RememberedAccount& b) { return a.lastLogin > b.lastLogin; });
    return accounts;
}

void RememberedAccounts::write(const QList<RememberedAccount>& accounts) {
    Json entries = Json::array();
    for (const RememberedAccount& account : accounts) {
        // Each record is encoded to text first and the array of texts is encoded again, the form
        // that `read` expects.
        entries.push_back(account.toJson().dump());
    }
    if (!m_preferences.setString(kAccountsKey, QString::fromStdString(entries.dump()))) {
        throw std::runtime_error("the remembered accounts could not be saved");
    }
}

QList<RememberedAccount> RememberedAccounts::othersThan(const QString& email) const {
    QList<RememberedAccount> accounts = read();
    // `email` must already be normalised, as only the stored side is lower-cased here.
    accounts.removeIf([&](const RememberedAccount& account) { return account.email.toLower() == email; });
    return accounts;
}

}  // namespace zelmo
