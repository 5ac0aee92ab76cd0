/*
 * Maps a run's status text to a colour, a pill and the moves offered from it. The way forward
 * leads through approved and paid to locked; the one way back is from approved to draft. Statuses
 * are matched as exact, case-sensitive text.
 */
#include "features/payroll/presentation/payroll_run_status.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"

namespace zelmo {

QColor PayrollRunStatus::color(const QString& status) {
    if (status == QLatin1String("draft")) {
        return AppColors::inactive();
    }
    if (status == QLatin1String("computed") || status == QLatin1String("under_review")) {
        return AppColors::info();
    }
    if (status == QLatin1String("approved")) {
        return AppColors::warning();
    }
    if (status == QLatin1String("paid")) {
        return AppColors::success();
    }
    if (status == QLatin1String("locked")) {
        return AppColors::special();
    }
    // Any status not named above, such as a reversed run, takes the danger colour.
    return AppColors::danger();
}

// All three statuses before approval lead straight to "approved", so a draft need not pass through
// "under_review" first. Locked and unknown statuses give none.
std::optional<PayrollRunStatus::Move> PayrollRunStatus::move(const QString& status) {
    if (status == QLatin1String("draft") || status == QLatin1String("computed") || status == QLatin1String("under_review")) {
        return Move{QStringLiteral("Approve"), QStringLiteral("approved")};
    }
    if (status == QLatin1String("approved")) {
        return Move{QStringLiteral("Mark paid"), QStringLiteral("paid")};
    }
    if (status == QLatin1String("paid")) {
        return Move{QStringLiteral("Lock"), QStringLiteral("locked")};
    }
    return std::nullopt;
}

std::optional<PayrollRunStatus::Move> PayrollRunStatus::reopen(const QString& status) {
    if (status == QLatin1String("approved")) {
        return Move{QStringLiteral("Reopen"), QStringLiteral("draft")};
    }
    return std::nullopt;
}

AppPill* PayrollRunStatus::pill(const QString& status) {
    return new AppPill(status, color(status), {}, true);
}

}  // namespace zelmo
