#pragma once

#include "core/utils/money/money.h"
#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// The membership administrator's changes, each a job of the session: the write, then the lists it
// changed read again, also when the page is gone by then.

// A member account made with a temporary password.
class MemberCreate final : public SessionJobOf<void> {
public:
    struct Member {
        QString email;
        QString fullName;
        QString password;
    };

    MemberCreate(state::ProviderContainer& container, ActionReporter reporter, Member member);

private:
    QCoro::Task<> run() override;

    Member m_member;
};

// A subscription plan added.
class MembershipPlanCreate final : public SessionJobOf<void> {
public:
    struct Plan {
        QString name;
        QString description;
        Money price;
    };

    MembershipPlanCreate(state::ProviderContainer& container, ActionReporter reporter, Plan plan);

private:
    QCoro::Task<> run() override;

    Plan m_plan;
};

// A member's payment approved, or rejected with the reason the member reads.
class PaymentReview final : public SessionJobOf<void> {
public:
    PaymentReview(state::ProviderContainer& container, ActionReporter reporter, QString submissionId, bool approve,
                  std::optional<QString> reason);

private:
    QCoro::Task<> run() override;

    QString m_submissionId;
    bool m_approve;
    std::optional<QString> m_reason;
};

// The GCash account members pay to.
class PaymentSettingsSave final : public SessionJobOf<void> {
public:
    struct Settings {
        QString accountName;
        QString accountNumber;
        QString instructions;
    };

    PaymentSettingsSave(state::ProviderContainer& container, ActionReporter reporter, Settings settings);

private:
    QCoro::Task<> run() override;

    Settings m_settings;
};

}  // namespace zelmo
