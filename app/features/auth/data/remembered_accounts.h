#pragma once

#include "features/auth/data/remembered_account.h"

#include "base/clock.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zelmo {

class PreferencesStore;
class SecureStorageClient;

// The accounts the login page offers: at most five records in the preferences, newest first, one per
// e-mail, and each account's password in the system's secure store, which no longer holds it once its
// record is dropped or forgotten. E-mails are trimmed and lower-cased before use. Store failures reach
// the caller.
class RememberedAccounts {
public:
    RememberedAccounts(PreferencesStore& preferences, SecureStorageClient& secrets, Clock& clock = Clock::system());

    // Newest sign-in first; unreadable entries are skipped.
    QCoro::Task<QList<RememberedAccount>> load();
    QCoro::Task<> remember(QString email, QString fullName, QString password, QString role);
    QCoro::Task<> forget(QString email);
    QCoro::Task<std::optional<QString>> passwordFor(QString email);

private:
    QList<RememberedAccount> read() const;
    void write(const QList<RememberedAccount>& accounts);
    QList<RememberedAccount> othersThan(const QString& email) const;

    PreferencesStore& m_preferences;
    SecureStorageClient& m_secrets;
    Clock& m_clock;
};

// Set up by the entry routine with the application's preferences and secure store.
inline const state::Provider<std::shared_ptr<RememberedAccounts>> rememberedAccountsStoreProvider{
    "rememberedAccountsStore", [](state::Ref&) -> std::shared_ptr<RememberedAccounts> {
        throw std::logic_error("rememberedAccountsStoreProvider is provided by the entry routine");
    }};

// The remembered accounts; the login page invalidates it after every successful sign-in.
inline const state::FutureProvider<QList<RememberedAccount>> rememberedAccountsProvider{
    "rememberedAccounts", [](state::Ref& ref) { return ref.watch(rememberedAccountsStoreProvider)->load(); }};

}  // namespace zelmo
