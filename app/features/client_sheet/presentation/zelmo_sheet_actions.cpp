/*
 * Adds years, months and days through coroutines that first ask in a dialog, then start a session
 * job and wait for its result. A dialog closed without a choice ends the action before a job
 * starts. Waits on dialogs and jobs go through whileAlive() with `page`, and OwnerGone is passed
 * on while other job failures become a toast. The container is held by reference across these
 * waits, so it must outlive them; ids are taken by value for the same reason.
 */
#include "features/client_sheet/presentation/zelmo_sheet_actions.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/client_sheet/application/zelmo_period_jobs.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_dialog.h"
#include "features/client_sheet/presentation/zelmo_sheet_year_prompt.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/date_picker_dialog.h"

#include "state/provider_container.h"

#include <QWidget>

#include <algorithm>

namespace zelmo {
namespace {

// Local time decides which day and year it is: 23:00 UTC on 31 December is already 1 January of
// the next year two hours ahead of UTC.
QDateTime now(state::ProviderContainer& container) { return container.read(uiClockProvider)->now().toLocalTime(); }

// The first day of the month `monthId` as the loaded months and years place it; none while they are
// not loaded or do not hold it.
std::optional<QDate> firstDayOf(state::ProviderContainer& container, const QString& monthId) {
    const std::optional<std::vector<ZelmoMonth>> months = container.read(zelmoMonthsProvider).valueOrNull();
    const std::optional<std::vector<ZelmoYear>> years = container.read(zelmoYearsProvider).valueOrNull();
    if (!months || !years) {
        return std::nullopt;
    }
    const auto month = std::find_if(months->begin(), months->end(), [&](const ZelmoMonth& m) { return m.id == monthId; });
    if (month == months->end()) {
        return std::nullopt;
    }
    // A month holds only the id of its year, so the calendar year has to be looked up: a February
    // filed under 2024 gives 1 February 2024.
    const auto year = std::find_if(years->begin(), years->end(), [&](const ZelmoYear& y) { return y.id == month->yearId; });
    return year == years->end() ? std::nullopt : month->firstDayIn(year->year);
}

}  // namespace

bool ZelmoSheetActions::canAdd(state::ProviderContainer& container) {
    // This is a one-time read, false without a profile. Callers that keep widgets on screen have
    // to ask again when they rebuild them.
    const std::optional<Profile> profile = container.read(currentProfileProvider);
    return profile && (profile->role() == AppRole::admin || profile->role() == AppRole::superAdmin);
}

int ZelmoSheetActions::suggestedYear(const std::vector<ZelmoYear>& years, int currentYear) {
    // With 2025 as the current year: if only 2025 is listed the result is 2026, if 2025 and 2026
    // are listed it is 2024, and if 2024 is listed too it falls back to 2025.
    for (const int candidate : {currentYear, currentYear + 1, currentYear - 1}) {
        if (std::none_of(years.begin(), years.end(), [&](const ZelmoYear& y) { return y.year == candidate; })) {
            return candidate;
        }
    }
    return currentYear;
}

QCoro::Task<> ZelmoSheetActions::addYear(QWidget* page, state::ProviderContainer& container, std::vector<ZelmoYear> years) {
    const int suggestion = suggestedYear(years, now(container).date().year());
    QCoro::Task<std::optional<int>> asking = ZelmoSheetYearPrompt::ask(page, QString::number(suggestion));
    const std::optional<int> year = co_await whileAlive(page, std::move(asking));
    if (!year) {
        co_return;
    }
    // createYear() shows job failures itself, so they need no handling here.
    QCoro::Task<> creating = createYear(page, container, *year);
    co_await std::move(creating);
}

QCoro::Task<> ZelmoSheetActions::createYear(QWidget* page, state::ProviderContainer& container, int year) {
    try {
        const auto job = startSessionJob<ZelmoYearCreate>(container, ActionReporter(page), year);
        co_await whileAlive(page, job->result());
    } catch (const OwnerGone&) {
        // OwnerGone must be caught before the general handler, which would otherwise use `page`
        // for a toast.
        throw;
    } catch (...) {
        AppToast::error(page, std::current_exception());
    }
}

QCoro::Task<> ZelmoSheetActions::addMonth(QWidget* page, state::ProviderContainer& container, QString yearId) {
    QCoro::Task<std::optional<int>> asking = ZelmoSheetMonthDialog::ask(page);
    const std::optional<int> month = co_await whileAlive(page, std::move(asking));
    if (!month) {
        co_return;
    }
    try {
        // Months count from 1 and kNames from 0, so month 3 takes kNames[2]. A month of 0 would
        // wrap to a huge index, so the dialog's result must be at least 1.
        const auto job = startSessionJob<ZelmoMonthCreate>(
            container, ActionReporter(page), yearId, QString::fromLatin1(ZelmoSheetMonthDialog::kNames[std::size_t(*month - 1)]),
            *month);
        co_await whileAlive(page, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(page, std::current_exception());
    }
}

QCoro::Task<> ZelmoSheetActions::addDay(QWidget* page, state::ProviderContainer& container, QString monthId) {
    // A day is filed under its own month: the picker offers that month's dates only, opening on
    // today when today falls in it.
    const std::optional<QDate> first = firstDayOf(container, monthId);
    if (!first) {
        AppToast::warning(page, QStringLiteral("The month is still loading. Try again in a moment."));
        co_return;
    }
    // Going one month on and one day back finds the month's length without a table: 1 February
    // 2024 becomes 1 March, then 29 February.
    const QDate last = first->addMonths(1).addDays(-1);
    const QDate today = now(container).date();
    // Both ends count as inside the month. On 15 March the picker for March opens on the 15th, and
    // the one for April opens on 1 April.
    const QDate initial = today >= *first && today <= last ? today : *first;
    QCoro::Task<std::optional<QDate>> picking =
        DatePickerDialog::pick(page, QStringLiteral("Add a day"), initial, *first, last);
    const std::optional<QDate> date = co_await whileAlive(page, std::move(picking));
    if (!date) {
        co_return;
    }
    try {
        const auto job = startSessionJob<ZelmoDayCreate>(container, ActionReporter(page), monthId, *date);
        co_await whileAlive(page, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(page, std::current_exception());
    }
}

}  // namespace zelmo
