/*
 * Paints the check box by hand: the box first, then the label to its right. The size hint and the
 * painting share kBox and kGap, so changing either constant moves both together.
 */
#include "shared/widgets/app_check_box.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo {

AppCheckBox::AppCheckBox(const QString& label, QWidget* parent) : QCheckBox(label, parent) {
    setCursor(Qt::PointingHandCursor);
}

QSize AppCheckBox::sizeHint() const {
    const QFontMetrics metrics(font());
    // An empty label drops the gap too, leaving a width of 18 + 0 + 2 = 20.
    const int label = text().isEmpty() ? 0 : kGap + metrics.horizontalAdvance(text());
    return {kBox + label + 2, qMax(kBox + 6, metrics.height() + 6)};
}

void AppCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the box, the tick and the label all fade together.
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const QColor accent = palette().color(QPalette::Highlight);
    // At a height of 24 the top is (24 - 18) / 2 + 0.5 = 3.5 and the side 17. The left inset of
    // 1.5 leaves room for the outer half of the outline.
    const QRectF box(1.5, (height() - kBox) / 2.0 + 0.5, kBox - 1, kBox - 1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(box, 4, 4);
        QPainterPath tick;
        tick.moveTo(box.left() + 4, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.2, box.center().y() + 3.6);
        tick.lineTo(box.right() - 3.6, box.center().y() - 3.4);
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath fills even an open path, so the accent brush is cleared before the tick is
        // stroked.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        // The text colour, softened, stands out from the field in the light and the dark theme alike.
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlpha(150);
        painter.setPen(QPen(hasFocus() ? accent : edge, 1.5));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(box, 4, 4);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(kBox + kGap, 0, width() - kBox - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace zelmo
