#pragma once

#include "features/auth/application/session_job.h"
#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"

#include <QString>

#include <optional>

namespace zelmo {

// A supervisor's changes to accounts. Each writes, then reads every list of users again (the users
// page's included); those on a row of the users page end with what they tell the supervisor.

// Creates an account (with its softphone credential right after, when asked) or changes one. Gives
// false when the credential asked for could not be made: the account exists all the same, and the
// window says so once the form has gone.
class UserSave final : public SessionJobOf<bool> {
public:
    struct Account {
        // The edited user; none for a new account.
        std::optional<QString> userId;
        QString email;
        std::optional<QString> extension;
        QString fullName;
        bool isActive = true;
        AppRole role = AppRole::agent;
        // A new account's only.
        QString password;
        bool provisionNow = false;
    };

    static const QString kCredentialMissing;

    UserSave(state::ProviderContainer& container, ActionReporter reporter, Account account);

private:
    QCoro::Task<bool> run() override;

    Account m_account;
};

class CredentialProvision final : public SessionJobOf<QString> {
public:
    CredentialProvision(state::ProviderContainer& container, ActionReporter reporter, Profile user);

private:
    QCoro::Task<QString> run() override;

    Profile m_user;
};

class CredentialRevoke final : public SessionJobOf<QString> {
public:
    CredentialRevoke(state::ProviderContainer& container, ActionReporter reporter, QString userId);

private:
    QCoro::Task<QString> run() override;

    QString m_userId;
};

// Deactivates or reactivates an account.
class AccountActivation final : public SessionJobOf<QString> {
public:
    AccountActivation(state::ProviderContainer& container, ActionReporter reporter, QString userId, bool active);

private:
    QCoro::Task<QString> run() override;

    QString m_userId;
    bool m_active;
};

class UserDelete final : public SessionJobOf<QString> {
public:
    UserDelete(state::ProviderContainer& container, ActionReporter reporter, QString userId);

private:
    QCoro::Task<QString> run() override;

    QString m_userId;
};

// Sets a new password on an account; nothing listed changes.
class PasswordReset final : public SessionJobOf<void> {
public:
    PasswordReset(state::ProviderContainer& container, ActionReporter reporter, QString userId, QString password);

private:
    QCoro::Task<> run() override;

    QString m_userId;
    QString m_password;
};

}  // namespace zelmo
