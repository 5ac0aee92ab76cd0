/*
 * Hides the styled combo box's own arrow and paints a chevron over the finished box.
 */
#include "shared/widgets/dropdown_combo.h"

#include <QPainter>

namespace zelmo {

DropdownCombo::DropdownCombo(QWidget* parent) : QComboBox(parent) {
    setMinimumHeight(38);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QComboBox { padding-right: 32px; } QComboBox::drop-down { border: none; width: 28px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }"));
}

void DropdownCombo::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(isEnabled() ? QPalette::Text : QPalette::PlaceholderText), 1.6, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    // In a box of 200 by 38 the centre is (184, 20), and the chevron runs from (180, 18) down to
    // (184, 22) and up to (188, 18), within the 32 pixels of right padding.
    const QPointF centre(width() - 16, height() / 2.0 + 1);
    const QPointF chevron[] = {centre + QPointF(-4, -2), centre + QPointF(0, 2), centre + QPointF(4, -2)};
    painter.drawPolyline(chevron, 3);
}

}  // namespace zelmo
