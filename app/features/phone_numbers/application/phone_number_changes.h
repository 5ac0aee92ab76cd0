#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

#include <optional>

namespace zelmo {

// Gives a number to a user (or to nobody: voicemail) with its caller-ID name, then reads the owned
// numbers again.
class PhoneNumberAssign final : public SessionJobOf<void> {
public:
    // A caller-ID name of none keeps the stored one.
    PhoneNumberAssign(state::ProviderContainer& container, ActionReporter reporter, QString numberId, std::optional<QString> userId,
                      std::optional<QString> callerIdName);

private:
    QCoro::Task<> run() override;

    QString m_numberId;
    std::optional<QString> m_userId;
    std::optional<QString> m_callerIdName;
};

// Returns a number to the provider for good, then reads the owned numbers again.
class PhoneNumberRelease final : public SessionJobOf<void> {
public:
    PhoneNumberRelease(state::ProviderContainer& container, ActionReporter reporter, QString numberId);

private:
    QCoro::Task<> run() override;

    QString m_numberId;
};

}  // namespace zelmo
