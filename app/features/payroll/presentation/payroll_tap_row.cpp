/*
 * Lays out a clickable list row and turns a left-button release into a call of its callback
 * through tap(), which can also be called directly. Without a callback the row keeps the normal
 * cursor and tap() does nothing.
 */
#include "features/payroll/presentation/payroll_tap_row.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace zelmo {

PayrollTapRow::PayrollTapRow(QWidget* titleBlock, const QList<QWidget*>& trailing, std::function<void()> onTap, bool highlighted,
                             QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("payrollRow"));
    // The style's selector names this frame, so the tint doesn't spread to the widgets inside it.
    if (highlighted) {
        // The primary colour at 8 %.
        setStyleSheet(QStringLiteral("#payrollRow { background: %1; border-radius: 6px; }")
                          .arg(ThemeColors::css(AppColors::withOpacity(AppColors::brand(), 0.08))));
    }
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(titleBlock, 1);
    for (QWidget* widget : trailing) {
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
}

void PayrollTapRow::tap() {
    if (m_onTap) {
        m_onTap();
    }
}

// A press dragged off the row before release does nothing.
void PayrollTapRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
    }
    QFrame::mouseReleaseEvent(event);
}

}  // namespace zelmo
