/*
 * Paints a disc of fixed size with the icon centred on it, taking the fill from the palette and
 * the enabled, pressed and hover state at each paint.
 */
#include "shared/widgets/round_icon_button.h"

#include <QPainter>

namespace zelmo {

RoundIconButton::RoundIconButton(int diameter, int iconSize, QWidget* parent) : QAbstractButton(parent), m_diameter(diameter) {
    setFixedSize(diameter, diameter);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
}

void RoundIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = isEnabled() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    if (isEnabled() && (isDown() || underMouse())) {
        fill = fill.darker(110);
    }
    painter.setBrush(fill);
    // The one-pixel inset keeps the antialiased edge inside the widget.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    // Placed at the origin only to get its centre: for diameter 48 and icon 24, (23,23) - (11,11)
    // puts the icon at (12,12).
    const QRect glyph(QPoint(0, 0), iconSize());
    icon().paint(&painter, QRect(rect().center() - glyph.center(), iconSize()), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace zelmo
