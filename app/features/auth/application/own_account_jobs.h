#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// The signed-in user's changes to their own account.

// Saves the user's own name, then shows the saved profile wherever the session's profile is shown.
class ProfileSave final : public SessionJobOf<void> {
public:
    ProfileSave(state::ProviderContainer& container, ActionReporter reporter, QString profileId, QString fullName);

private:
    QCoro::Task<> run() override;

    QString m_profileId;
    QString m_fullName;
};

class PasswordChange final : public SessionJobOf<void> {
public:
    PasswordChange(state::ProviderContainer& container, ActionReporter reporter, QString newPassword);

private:
    QCoro::Task<> run() override;

    QString m_newPassword;
};

}  // namespace zelmo
