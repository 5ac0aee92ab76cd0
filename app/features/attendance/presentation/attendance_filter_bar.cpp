/*
 * Ties a row of filter controls to the attendance filter and search providers in both directions.
 * A choice in a control goes to the provider's notifier, and the provider's value comes back
 * through showFilter(), which sets the controls from it. m_showing keeps the two directions apart:
 * while it is set, the dropdown handlers ignore changes that the code itself makes. The agent list
 * comes from a provider of its own and is refilled when that one reports.
 */
#include "features/attendance/presentation/attendance_filter_bar.h"

#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/application/monitored_users_provider.h"

#include "core/utils/formatters/fmt.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/search_binding.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/wrap_layout.h"
#include "state/provider_container.h"

#include <QPushButton>
#include <QToolButton>

namespace zelmo {

AttendanceFilterBar::AttendanceFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_search(new TextField(TextField::Options::search(QStringLiteral("Search agent")))),
      m_range(new QPushButton(MaterialIcons::icon(u"date_range", AppColors::brand()), QString())),
      m_agent(new AppDropdown),
      m_type(new AppDropdown),
      m_status(new AppDropdown),
      m_reset(new QToolButton) {
    m_search->setFixedWidth(200);
    // The term is dropped for another user; the field follows.
    m_searchWatch = SearchBinding::bind(m_search, container, attendanceSearchProvider);
    StyleRoles::apply(m_range, StyleRole::Outlined);
    m_range->setToolTip(QStringLiteral("Date range"));
    connect(m_range, &QPushButton::clicked, this, [this] { pickRange(); });

    // An item without a value stands for no filter. The handlers below turn its invalid QVariant
    // into nullopt.
    m_type->addItem(QStringLiteral("All types"));
    // Each index is cast straight to an enum value, so the values must run from 0 to count() - 1
    // without gaps.
    for (int i = 0; i < static_cast<int>(AgentType::count()); ++i) {
        const AgentType type(static_cast<detail::AgentTypeValue>(i));
        // The label is what is shown; the wire text is the item's value, by which find() gets the
        // type back and showFilter() selects it.
        m_type->addItem(type.label(), type.wire());
    }
    m_status->addItem(QStringLiteral("All statuses"));
    for (int i = 0; i < static_cast<int>(AttendanceStatus::count()); ++i) {
        const AttendanceStatus status(static_cast<detail::AttendanceStatusValue>(i));
        m_status->addItem(status.label(), status.wire());
    }
    m_agent->addItem(QStringLiteral("All agents"));
    connect(m_agent, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // Refilling the list or selecting an item in code can raise this signal too. Passing that
        // on would overwrite the filter with something the user didn't choose.
        if (!m_showing) {
            m_container.notifier(attendanceFilterProvider).setUser(value.isValid() ? std::optional(value.toString()) : std::nullopt);
        }
    });
    connect(m_type, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        if (!m_showing) {
            // Text that find() doesn't know ends as no filter, just like "All types".
            const auto type = AgentType::find(value.isValid() ? std::optional(value.toString()) : std::nullopt);
            m_container.notifier(attendanceFilterProvider).setAgentType(type ? std::optional<AgentType>(*type) : std::nullopt);
        }
    });
    connect(m_status, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        if (!m_showing) {
            const auto status = AttendanceStatus::find(value.isValid() ? std::optional(value.toString()) : std::nullopt);
            m_container.notifier(attendanceFilterProvider)
                .setStatus(status ? std::optional<AttendanceStatus>(*status) : std::nullopt);
        }
    });
    m_reset->setIcon(MaterialIcons::icon(u"close", AppColors::muted()));
    m_reset->setToolTip(QStringLiteral("Reset filters"));
    m_reset->setAutoRaise(true);
    connect(m_reset, &QToolButton::clicked, this, &AttendanceFilterBar::reset);

    // Wraps onto more lines where the page is narrow.
    auto* row = new WrapLayout(8, this);
    row->setContentsMargins(16, 8, 16, 8);
    for (QWidget* control : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_range), static_cast<QWidget*>(m_agent),
                             static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_reset)}) {
        row->addWidget(control);
    }

    // Both listeners start after the dropdowns have their fixed items, since their callbacks
    // select among them. Without loaded users the list is empty and only "All agents" is offered.
    m_usersWatch = container.listen(
        monitoredUsersProvider,
        [this](const state::AsyncValue<std::vector<Profile>>& users) { showUsers(users.valueOrNull().value_or(std::vector<Profile>())); },
        true);
    m_filterWatch = container.listen(
        attendanceFilterProvider, [this](const AttendanceFilter& filter) { showFilter(filter); }, true);
}

// Clearing the list loses the selection, so the filter is read again at the end and its person
// selected among the new items.
void AttendanceFilterBar::showUsers(const std::vector<Profile>& users) {
    m_showing = true;
    m_agent->clear();
    m_agent->addItem(QStringLiteral("All agents"));
    for (const Profile& user : users) {
        // A name that is empty or only spaces gives way to the email address. The id is the value,
        // so people with the same name stay distinct.
        m_agent->addItem(user.fullName().trimmed().isEmpty() ? user.email() : user.fullName(), user.id());
    }
    // Has to drop before showFilter(), which sets and clears the flag itself. It is a plain bool
    // and not a counter, so a nested call would end the outer guard early.
    m_showing = false;
    showFilter(m_container.read(attendanceFilterProvider));
}

void AttendanceFilterBar::showFilter(const AttendanceFilter& filter) {
    m_showing = true;
    m_range->setText(Fmt::date(filter.from) + QStringLiteral(" - ") + Fmt::date(filter.to));
    // An unset filter becomes an invalid QVariant, the value of the "All agents" item.
    m_agent->setCurrentValue(filter.userId ? QVariant(*filter.userId) : QVariant());
    m_type->setCurrentValue(filter.agentType ? QVariant(filter.agentType->wire()) : QVariant());
    m_status->setCurrentValue(filter.status ? QVariant(filter.status->wire()) : QVariant());
    m_showing = false;
}

QCoro::Task<> AttendanceFilterBar::pickRange() {
    Clock& clock = *m_container.read(uiClockProvider);
    const AttendanceFilter filter = m_container.read(attendanceFilterProvider);
    // The year bounds what can be picked: in 2025 the range runs from 1 January 2022 to 31
    // December 2026.
    const int year = clock.now().toLocalTime().date().year();
    QCoro::Task<std::optional<DateRange>> picking = DateRangePickerDialog::pick(
        clock, this, DateRange{filter.from.date(), filter.to.date()}, QDate(year - 3, 1, 1), QDate(year + 1, 12, 31));
    const std::optional<DateRange> picked = co_await whileAlive(this, std::move(picking));
    if (picked) {
        // Both ends are passed as the start of their day, so the end names the last day and not
        // its final moment.
        m_container.notifier(attendanceFilterProvider).setRange(picked->first.startOfDay(), picked->last.startOfDay());
    }
}

// The search term lives in its own provider, which the filter's reset doesn't touch, so it is
// cleared separately. Setting both field and provider keeps the two equal without waiting for the
// field's binding.
void AttendanceFilterBar::reset() {
    m_container.notifier(attendanceFilterProvider).reset();
    m_search->setText(QString());
    m_container.notifier(attendanceSearchProvider).set(QString());
}

}  // namespace zelmo
