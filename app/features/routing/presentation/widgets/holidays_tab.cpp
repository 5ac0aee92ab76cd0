/*
 * Listens to the holidays and to the routable numbers, and rebuilds the whole content from the
 * latest values of both when either changes. The new widget goes into a slot in place of the one
 * before, which m_content remembers. Adding and removing are coroutines that ask through dialogs
 * and then await a session job. Neither edits m_holidays, so a change shows once holidaysProvider
 * delivers it. Their awaits go through whileAlive with the tab as owner, and OwnerGone is passed
 * on without touching the tab.
 */
#include "features/routing/presentation/widgets/holidays_tab.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/routing/application/holiday_jobs.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/widgets/holiday_name_dialog.h"
#include "features/routing/presentation/widgets/holiday_row.h"
#include "features/routing/presentation/widgets/routing_list_state.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace zelmo {
namespace {

const QString kAdd = QStringLiteral("Add Holiday");
constexpr qint64 kPickerReachBackSeconds = 2'592'000;  // 30 days

QFrame* divider() {
    auto* line = new QFrame;
    StyleRoles::apply(line, StyleRole::Divider);
    return line;
}

}  // namespace

HolidaysTab::HolidaysTab(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(new QWidget) {
    auto* add = PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()), kAdd, false);
    // The returned task is dropped: a QCoro task starts at once and runs on without being held, so
    // add() itself has to turn a failed job into a toast.
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new InfoNote(QStringLiteral("On a holiday a number behaves as closed, so calls go to its after-hours destination.")), 1);
    top->addWidget(add, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    column->addLayout(top);
    column->addWidget(m_slot, 1);
    WidgetSlot::layoutOf(m_slot);
    m_numbersSubscription = container.listen(
        routableNumbersProvider,
        [this](const state::AsyncValue<std::vector<NumberRouting>>& numbers) {
            // The rows take their number text from here, so the list is rebuilt for new numbers
            // too. Without a value the vector is empty and the rows name no number until this runs
            // again.
            m_numbers = numbers.valueOrNull().value_or(std::vector<NumberRouting>{});
            showContent();
        },
        true);
    m_holidaysSubscription = container.listen(
        holidaysProvider,
        [this](const state::AsyncValue<std::vector<Holiday>>& holidays) {
            m_holidays = holidays;
            showContent();
        },
        true);
}

std::vector<HolidayRow*> HolidaysTab::rows() const {
    std::vector<HolidayRow*> shown;
    if (m_content) {
        // The rows are looked up in the widget tree, so there is no second record to keep in step
        // with a rebuild. Content without rows gives an empty vector.
        for (HolidayRow* row : m_content->findChildren<HolidayRow*>()) {
            shown.push_back(row);
        }
    }
    return shown;
}

void HolidaysTab::showContent() {
    QWidget* content = routingListState<std::vector<Holiday>>(
        m_holidays, 3, m_container.read(uiClockProvider), [this] { m_container.invalidate(holidaysProvider); },
        [this](const std::vector<Holiday>& holidays) -> QWidget* {
            if (holidays.empty()) {
                return new EmptyState(MaterialIcons::icon(u"event_busy", AppColors::brand()),
                                      QStringLiteral("No holidays set"),
                                      QStringLiteral("Without any, every day is treated as a working day."), kAdd,
                                      [this] { add(); });
            }
            return list(holidays);
        });
    // The widget being replaced is still needed here, so m_content may take the new one only
    // afterwards.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

QWidget* HolidaysTab::list(const std::vector<Holiday>& holidays) {
    // One reading of the clock serves the whole list, so two rows cannot fall on different sides
    // of midnight. A row keeps its past mark until the next rebuild.
    const QDateTime now = m_container.read(appClockProvider)->now().toLocalTime();
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t n = 0; n < holidays.size(); ++n) {
        const Holiday& holiday = holidays[n];
        QString numberText;
        // The first number with the same id ends the search; a holiday without a match keeps the
        // empty text.
        for (const NumberRouting& number : m_numbers) {
            if (holiday.phoneNumberId == number.id) {
                numberText = Phone::format(number.phoneNumber);
                break;
            }
        }
        // Dividers go between rows: three holidays get two.
        if (n > 0) {
            column->addWidget(divider());
        }
        auto* row = new HolidayRow(holiday, holiday.isPast(now), numberText);
        // Copied for the handler, because `holiday` refers into the caller's vector, which may be
        // gone when the button is pressed.
        const QString id = holiday.id;
        connect(row, &HolidayRow::removeRequested, this, [this, id] { remove(id); });
        column->addWidget(row);
    }
    auto* card = new SectionCard(rows, QMargins(0, 4, 0, 4));
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(card);
    // Takes the spare height, so a short list keeps its card at the top instead of stretching it.
    pageColumn->addStretch(1);
    return new QuietScrollArea(page, Qt::Vertical);
}

QCoro::Task<> HolidaysTab::add() {
    const QDateTime now = m_container.read(appClockProvider)->now().toLocalTime();
    // On 15 July 2026 the range runs from 15 June 2026, 30 days back, to 1 January 2028.
    QCoro::Task<std::optional<QDate>> picking = DatePickerDialog::pick(
        this, QStringLiteral("Holiday date"), now.date(), now.addSecs(-kPickerReachBackSeconds).date(), QDate(now.date().year() + 2, 1, 1));
    const std::optional<QDate> date = co_await whileAlive(this, std::move(picking));
    if (!date) {
        co_return;
    }
    // A copy held by this coroutine, since the listener may replace m_numbers while the dialog is
    // open.
    std::vector<std::pair<QString, QString>> numbers;
    for (const NumberRouting& number : m_numbers) {
        numbers.emplace_back(number.id, Phone::format(number.phoneNumber));
    }
    QPointer<HolidayNameDialog> dialog = new HolidayNameDialog(numbers, this);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool added = co_await whileAlive(this, std::move(asking));
    // The QPointer turns null if the dialog was destroyed during the wait; reading the answers
    // below would then use a dead object.
    if (!dialog) {
        co_return;
    }
    // Taken into locals before the next await, so the job does not depend on how long the dialog
    // lives.
    const QString name = dialog->name();
    const std::optional<QString> numberId = dialog->phoneNumberId();
    if (!added) {
        co_return;
    }
    try {
        const auto job = startSessionJob<HolidayAdd>(m_container, ActionReporter(this), *date, name, numberId);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Has to come before the catch-all, which would otherwise hand a tab that is gone to
        // AppToast.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

// `id` is taken by value because it is read again after the question, when the row and the handler
// that passed it may already be destroyed.
QCoro::Task<> HolidaysTab::remove(QString id) {
    // A removal is asked first: once a row goes, the next slides under the pointer, and a second click
    // would take it too. The question is modal, so that second click lands on it.
    const std::vector<Holiday> shown = m_holidays.valueOrNull().value_or(std::vector<Holiday>{});
    const auto holiday = std::find_if(shown.begin(), shown.end(), [&](const Holiday& h) { return h.id == id; });
    // A holiday without a name reads as "Holiday" and its date in brackets. One that has left the
    // list since the click reads as "This holiday", and the question is still asked.
    const QString what = holiday == shown.end()
                             ? QStringLiteral("This holiday")
                             : holiday->name.value_or(QStringLiteral("Holiday")) + QStringLiteral(" (") +
                                   Fmt::numericDate(holiday->holidayDate.date()) + QLatin1Char(')');
    QCoro::Task<bool> asking = ConfirmDialog::confirm(
        QStringLiteral("Remove this holiday?"),
        what + QStringLiteral(" will be removed; on that day calls follow the number's business hours again."), QStringLiteral("Remove"),
        this);
    if (!co_await whileAlive(this, std::move(asking))) {
        co_return;
    }
    try {
        // Goes by id, not by position, so a list rebuilt while the question was open does not
        // change which holiday is removed.
        const auto job = startSessionJob<HolidayDelete>(m_container, ActionReporter(this), id);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
