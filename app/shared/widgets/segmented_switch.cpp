/*
 * Lays out one checkable button per label in a button group and keeps the chosen index in m_shown.
 * A click does not change the choice: it restores the shown part and emits indexRequested, and the
 * switch moves only when setCurrentIndex() is called.
 */
#include "shared/widgets/segmented_switch.h"

#include "shared/widgets/app_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelmo {
namespace {

constexpr int kRadius = 6;

// Only the outer ends are rounded: of three parts the first gets radius 6 on the left, the middle
// none, the last 6 on the right. Later parts drop their left border so that joints are not drawn
// double; that rule must follow the `border` shorthand to override it.
QString partStyle(bool first, bool last) {
    const QString left = first ? QString::number(kRadius) : QStringLiteral("0");
    const QString right = last ? QString::number(kRadius) : QStringLiteral("0");
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; padding: 0 14px;"
                          " border-top-left-radius: %5px; border-bottom-left-radius: %5px;"
                          " border-top-right-radius: %6px; border-bottom-right-radius: %6px; %7 }"
                          "QPushButton:checked { background: %3; color: %4; }")
        .arg(AppColors::muted().name(), AppColors::inactive().name(),
             AppColors::withOpacity(AppColors::brand(), 0.14).name(QColor::HexArgb), AppColors::brand().name(), left,
             right, first ? QString() : QStringLiteral("border-left: none;"));
}

}  // namespace

SegmentedSwitch::SegmentedSwitch(const QStringList& labels, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int n = 0; n < labels.size(); ++n) {
        auto* button = new QPushButton(labels[n], this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setStyleSheet(partStyle(n == 0, n == labels.size() - 1));
        // The same n serves as group id, position in m_parts and the index emitted.
        m_group->addButton(button, n);
        row->addWidget(button);
        m_parts.append(button);
        // The stored choice decides what is checked: a click puts the old state back and asks.
        connect(button, &QPushButton::clicked, this, [this, n] {
            // Qt has already checked the clicked button by now. With 0 shown and 1 clicked, part 0
            // is checked again, the exclusive group clears part 1, and then indexRequested(1) goes
            // out.
            const int shown = m_shown;
            setCurrentIndex(shown);
            if (n != shown) {
                emit indexRequested(n);
            }
        });
    }
    setCurrentIndex(0);
}

int SegmentedSwitch::currentIndex() const { return m_shown; }

// An index without a part, such as 0 with no labels, is stored but checks nothing.
void SegmentedSwitch::setCurrentIndex(int index) {
    m_shown = index;
    if (QPushButton* button = part(index)) {
        button->setChecked(true);
    }
}

}  // namespace zelmo
