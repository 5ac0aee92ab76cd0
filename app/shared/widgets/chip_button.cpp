/*
 * Holds the measures and painting that chips share. A subclass passes the width of its leading
 * part to sizeWithLead for its size. When painting, it calls paintOutline before paintLabel on the
 * same painter, because the first sets the smoothing and the dimming that the second relies on.
 */
#include "shared/widgets/chip_button.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {

ChipButton::ChipButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ChipButton::labelFont() const {
    QFont chosen = font();
    chosen.setWeight(QFont::DemiBold);
    chosen.setPointSizeF(chosen.pointSizeF() * 0.92);
    return chosen;
}

QColor ChipButton::accent() const { return palette().color(QPalette::Highlight); }

QSize ChipButton::sizeWithLead(int lead) const {
    // Measured in the font paintLabel draws with, so the text fits. With a lead of 20 and a label
    // 50 wide: 2 * 10 + 20 + 50 = 90.
    return {2 * kPadX + lead + QFontMetrics(labelFont()).horizontalAdvance(text()), kHeight};
}

void ChipButton::paintOutline(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const QColor ink = palette().color(QPalette::WindowText);
    const bool checked = isChecked();
    painter.setPen(QPen(checked ? AppColors::withOpacity(accent(), 0.6) : palette().color(QPalette::Mid).darker(110), 1));
    // Checked wins over hovering, so a checked chip looks the same under the mouse.
    painter.setBrush(checked ? AppColors::withOpacity(accent(), 0.14)
                             : underMouse() ? AppColors::withOpacity(ink, 0.04) : QColor(Qt::transparent));
    // Half a pixel inwards, so that the 1-pixel outline lies on whole pixels and is not cut at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void ChipButton::paintLabel(QPainter& painter, const QRectF& room) const {
    painter.setFont(labelFont());
    painter.setPen(isChecked() ? accent() : palette().color(QPalette::WindowText));
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace zelmo
