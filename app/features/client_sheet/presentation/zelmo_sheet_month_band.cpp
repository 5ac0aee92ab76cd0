/*
 * Shows a year picker and the months of the shown year, both driven by providers. User choices are
 * written to the selection providers, and listeners bring the result back: the picker follows
 * effectiveYearIdProvider, while the month area is rebuilt by showMonths(). A wider choice clears
 * the narrower ones, so a new year drops month and day and a new month drops the day. The years
 * are fixed at construction, so a changed list of years needs a new band.
 */
#include "features/client_sheet/presentation/zelmo_sheet_month_band.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/presentation/zelmo_sheet_actions.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_tab.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace zelmo {
namespace {

constexpr int kYearPickerWidth = 120;
constexpr int kTabSpacing = 6;
constexpr int kPlaceholderHeight = 32;

PlainLabel* note(const QString& text, const QColor& color) {
    auto* label = new PlainLabel(text);
    QFont font = Typography::caption();
    font.setPointSizeF(12 * 0.75);
    label->setFont(font);
    Typography::setTextColor(label, color);
    return label;
}

}  // namespace

ZelmoSheetMonthBand::ZelmoSheetMonthBand(state::ProviderContainer& container, std::vector<ZelmoYear> years, QWidget* parent)
    : QFrame(parent), m_container(container), m_years(std::move(years)), m_yearPicker(new AppDropdown), m_monthsSlot(new QWidget) {
    StyleRoles::apply(this, StyleRole::Card);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(0);

    m_yearPicker->setFixedWidth(kYearPickerWidth);
    m_yearPicker->combo()->setAccessibleName(QStringLiteral("Year"));
    m_yearPicker->combo()->setToolTip(QStringLiteral("Year"));
    QFont bold = Typography::strong();
    bold.setBold(true);
    m_yearPicker->combo()->setFont(bold);
    for (const ZelmoYear& year : m_years) {
        // The number is what the user sees; the id is the item's value, and it is the id that
        // setCurrentValue() and valueChanged deal in below.
        m_yearPicker->addItem(QString::number(year.year), year.id);
    }
    line->addWidget(m_yearPicker);
    // Decided once for this button, at construction, whereas showMonths() asks again for the month
    // buttons at each rebuild.
    if (ZelmoSheetActions::canAdd(container)) {
        auto* addYear = new QToolButton;
        addYear->setIcon(MaterialIcons::icon(u"add", AppColors::brand()));
        addYear->setToolTip(QStringLiteral("Add year"));
        addYear->setAutoRaise(true);
        connect(addYear, &QToolButton::clicked, this,
                [this] { ZelmoSheetActions::addYear(window(), m_container, m_years); });
        line->addWidget(addYear);
    }
    line->addSpacing(8);
    auto* divider = new QFrame;
    StyleRoles::apply(divider, StyleRole::Divider);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    line->addWidget(divider);
    line->addSpacing(8);
    WidgetSlot::layoutOf(m_monthsSlot);
    line->addWidget(m_monthsSlot, 1);

    // Subscribed after the picker has been filled, since the callback selects one of its items by
    // id.
    m_yearSubscription = container.listen(
        effectiveYearIdProvider,
        [this](const std::optional<QString>& yearId) {
            // Without an effective year the first listed one is shown; the provider itself is not
            // changed by this.
            const QString shown = yearId.value_or(m_years.empty() ? QString() : m_years.front().id);
            // Blocks the picker's signals while code moves it. Otherwise valueChanged could be
            // taken for a user's choice, and its handler would overwrite the selected year and
            // clear the month and day.
            const QSignalBlocker quiet(m_yearPicker);
            m_yearPicker->setCurrentValue(shown);
            showMonths();
        },
        true);
    // The selected month and day belong to the year being left, so they are cleared along with the
    // change; kept, they would point to a month that has no tab in the new year.
    connect(m_yearPicker, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(selectedYearProvider).set(value.toString());
        m_container.notifier(selectedMonthProvider).set(std::nullopt);
        m_container.notifier(selectedDayProvider).set(std::nullopt);
    });
    m_monthsSubscription = container.listen(
        zelmoMonthsProvider,
        [this](const state::AsyncValue<std::vector<ZelmoMonth>>& months) {
            // Kept so that a change of year or of selected month can redraw from the last result
            // without loading again.
            m_monthList = months;
            showMonths();
        },
        true);
    // Moves the highlight when the selected month changes. The value is ignored because tabLine()
    // reads the selection itself.
    m_pickedSubscription = container.listen(
        selectedMonthProvider, [this](const std::optional<QString>&) { showMonths(); }, false);
}

std::vector<ZelmoSheetMonthTab*> ZelmoSheetMonthBand::tabs() const {
    std::vector<ZelmoSheetMonthTab*> shown;
    if (m_months) {
        // The tabs lie inside the scroll area that tabLine() returns, so this relies on the
        // default recursive search. The result is empty while a note or a placeholder is shown.
        for (ZelmoSheetMonthTab* tab : m_months->findChildren<ZelmoSheetMonthTab*>()) {
            shown.push_back(tab);
        }
    }
    return shown;
}

void ZelmoSheetMonthBand::showMonths() {
    // The picker supplies the year for the add buttons, which is why the year listener moves the
    // picker before it calls this method.
    const QString yearId = m_yearPicker->currentValue().toString();
    const bool canAdd = ZelmoSheetActions::canAdd(m_container);
    Clock* clock = m_container.read(uiClockProvider);
    QWidget* content = m_monthList.when(
        [&](const std::vector<ZelmoMonth>& months) -> QWidget* {
            // A year without months gets a note in place of tabs, and the button beside it then
            // spells out "Add month" instead of the shorter "Month" used after tabs.
            if (!months.empty()) {
                return tabLine(months, yearId, canAdd);
            }
            auto* empty = new QWidget;
            auto* row = new QHBoxLayout(empty);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(note(QStringLiteral("No months in this year yet."), AppColors::muted()));
            if (canAdd) {
                row->addWidget(addMonthButton(QStringLiteral("Add month"), yearId));
            }
            row->addStretch(1);
            return empty;
        },
        [](std::exception_ptr error) -> QWidget* { return note(AppFailure::from(error).message(), AppColors::danger()); },
        [clock]() -> QWidget* { return new Skeleton(kPlaceholderHeight, std::nullopt, 6, nullptr, clock); });
    // The swap needs the outgoing widget, so m_months is changed only after it.
    WidgetSlot::replace(m_monthsSlot, m_months, content);
    m_months = content;
}

QWidget* ZelmoSheetMonthBand::tabLine(const std::vector<ZelmoMonth>& months, const QString& yearId, bool canAdd) {
    const std::optional<QString> picked = m_container.read(selectedMonthProvider);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTabSpacing);
    for (const ZelmoMonth& month : months) {
        // An empty selection equals no id, so in that case no tab is marked as picked.
        auto* tab = new ZelmoSheetMonthTab(month.name, picked == month.id);
        // The id is copied because `month` refers into the list being drawn. The day is cleared on
        // each click, even on the tab already picked, which therefore closes the open day.
        connect(tab, &ZelmoSheetMonthTab::clicked, this, [this, id = month.id] {
            m_container.notifier(selectedMonthProvider).set(id);
            m_container.notifier(selectedDayProvider).set(std::nullopt);
        });
        row->addWidget(tab);
    }
    if (canAdd) {
        row->addWidget(addMonthButton(QStringLiteral("Month"), yearId));
    }
    // Keeps the tabs together at the left when they do not fill the width.
    row->addStretch(1);
    return new QuietScrollArea(line, Qt::Horizontal);
}

QWidget* ZelmoSheetMonthBand::addMonthButton(const QString& label, const QString& yearId) {
    auto* button = new QPushButton(MaterialIcons::icon(u"add", AppColors::brand()), label);
    button->setFlat(true);
    // The year id is copied into the lambda, so the button adds to the year it was built for. When
    // the effective year changes, showMonths() replaces the button with one for the new year.
    connect(button, &QPushButton::clicked, this,
            [this, yearId] { ZelmoSheetActions::addMonth(window(), m_container, yearId); });
    return button;
}

}  // namespace zelmo
