/*
 * Keeps the day card in step with the loaded days, the selected month and the selected day. Each
 * of the three listeners ends in showDays(), which builds a new content widget and swaps it into
 * m_slot instead of changing the old one. The last loaded value stays in m_days, so a new
 * selection can be drawn without another load. A click on a day only sets selectedDayProvider; the
 * tint follows when the listener redraws.
 */
#include "features/client_sheet/presentation/zelmo_sheet_day_list.h"

#include "core/errors/app_failure.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/presentation/zelmo_sheet_actions.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kPlaceholderHeight = 60;
// Shared by the day lines and the note for an empty month, so that their texts start at the same
// left edge.
constexpr int kLineInset = 14;

PlainLabel* sized(PlainLabel* label, qreal pixels, const QColor& color) {
    QFont font = Typography::body();
    // Sizes are given in pixels at 96 dpi and a point is 1/72 inch, hence 0.75: 12 pixels become 9
    // points.
    font.setPointSizeF(pixels * 0.75);
    label->setFont(font);
    Typography::setTextColor(label, color);
    label->setWordWrap(true);
    return label;
}

// A note with 16 of space on every side.
QWidget* padded(QWidget* child) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(child);
    column->addStretch(1);
    return box;
}

// One day: its label at the left, its row count at the right, tinted when it is the open day.
class DayLine : public QPushButton {
public:
    DayLine(const ZelmoDay& day, bool picked) : m_picked(picked) {
        // lines() finds day lines by this property; without it they could not be told from the
        // "Add day" button, which is a QPushButton too.
        setProperty("dayId", day.id);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kLineInset, 0, kLineInset, 0);
        auto* label = new ElidedLabel(day.label);
        QFont font = Typography::body();
        font.setPointSizeF(12.5 * 0.75);
        label->setFont(font);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(label, 1, Qt::AlignVCenter);
        row->addWidget(sized(new PlainLabel(QString::number(day.rowCount)), 11, AppColors::muted()), 0, Qt::AlignVCenter);
    }

    bool picked() const { return m_picked; }

protected:
    // The base class is not called, so the button's own frame, pressed and focus looks are not
    // drawn. Only the tint is painted here; the two labels are child widgets and paint themselves.
    void paintEvent(QPaintEvent*) override {
        if (m_picked) {
            QPainter painter(this);
            painter.fillRect(rect(), AppColors::withOpacity(AppColors::brand(), 0.08));
        }
    }

private:
    bool m_picked;
};

}  // namespace

ZelmoSheetDayList::ZelmoSheetDayList(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_slot(new QWidget) {
    WidgetSlot::layoutOf(m_slot);
    auto* card = new SectionCard(m_slot, QMargins(0, 0, 0, 0), QStringLiteral("Days"), {}, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    setFixedWidth(kWidth);
    // The limit itself counts as wide: 1099 gives 190 and 1100 gives 230.
    new WindowWidthWatcher(this, [this](int width) { setFixedWidth(width < kNarrowBelow ? kNarrowWidth : kWidth); });

    // The subscriptions are declared after m_days, m_slot and m_content and so are destroyed
    // before them, which keeps the callbacks from outliving what they use.
    m_daysSubscription = container.listen(
        zelmoDaysProvider,
        [this](const state::AsyncValue<std::vector<ZelmoDay>>& days) {
            m_days = days;
            showDays();
        },
        true);
    // The listeners for month and day ignore the value they receive, because showDays() and list()
    // read the current selection themselves.
    m_monthSubscription = container.listen(selectedMonthProvider, [this](const std::optional<QString>&) { showDays(); });
    m_daySubscription = container.listen(selectedDayProvider, [this](const std::optional<QString>&) { showDays(); });
}

std::vector<QAbstractButton*> ZelmoSheetDayList::lines() const {
    std::vector<QAbstractButton*> shown;
    if (m_content) {
        // The search has to be recursive, as it is by default: the lines sit inside a scroll area,
        // not directly under m_content. For a note or a placeholder it finds no day lines.
        for (QPushButton* button : m_content->findChildren<QPushButton*>()) {
            if (button->property("dayId").isValid()) {
                shown.push_back(button);
            }
        }
    }
    return shown;
}

void ZelmoSheetDayList::showDays() {
    QWidget* content = nullptr;
    // The month is checked before m_days, so without one the hint is shown whatever state the days
    // are in.
    if (!m_container.read(selectedMonthProvider)) {
        content = padded(sized(new PlainLabel(QStringLiteral("Pick a month above to see its days.")), 12, AppColors::muted()));
    } else {
        // Read at each redraw but not listened to, so a changed role shows here at the next
        // showDays().
        const bool canAdd = ZelmoSheetActions::canAdd(m_container);
        Clock* clock = m_container.read(uiClockProvider);
        content = m_days.when(
            [&](const std::vector<ZelmoDay>& days) -> QWidget* { return list(days, canAdd); },
            [](std::exception_ptr error) -> QWidget* {
                return padded(sized(new PlainLabel(AppFailure::from(error).message()), 12, AppColors::danger()));
            },
            [clock]() -> QWidget* { return padded(new Skeleton(kPlaceholderHeight, std::nullopt, 6, nullptr, clock)); });
    }
    // m_content must still name the outgoing widget during the swap, so it is updated afterwards.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

QWidget* ZelmoSheetDayList::list(const std::vector<ZelmoDay>& days, bool canAdd) {
    const std::optional<QString> picked = m_container.read(selectedDayProvider);
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    // There is no early return for an empty month, because the "Add day" button still has to
    // follow the note.
    if (days.empty()) {
        auto* none = sized(new PlainLabel(QStringLiteral("No days in this month yet.")), 12, AppColors::muted());
        none->setContentsMargins(kLineInset, 6, kLineInset, 6);
        column->addWidget(none);
    }
    for (const ZelmoDay& day : days) {
        // With no day selected, `picked` is an empty optional, which equals no id, so no line is
        // tinted.
        auto* line = new DayLine(day, picked == day.id);
        connect(line, &QPushButton::clicked, this,
                [this, id = day.id] { m_container.notifier(selectedDayProvider).set(id); });
        column->addWidget(line);
    }
    if (canAdd) {
        auto* add = new QPushButton(MaterialIcons::icon(u"add", AppColors::brand()), QStringLiteral("Add day"));
        add->setFlat(true);
        QFont font = add->font();
        font.setPointSizeF(12 * 0.75);
        add->setFont(font);
        // The button is tied to the month selected when it was built; another selection rebuilds
        // it. showDays() calls list() only with a month set, so the fallback is just for the type.
        const QString monthId = m_container.read(selectedMonthProvider).value_or(QString());
        // The window is passed as the page, not this list, so the dialog and the wait for the job
        // depend on the window's lifetime.
        connect(add, &QPushButton::clicked, this, [this, monthId] { ZelmoSheetActions::addDay(window(), m_container, monthId); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
    return new QuietScrollArea(lines, Qt::Vertical);
}

}  // namespace zelmo
