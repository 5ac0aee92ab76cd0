/*
 * Draws a checkable, pill-shaped button by hand, sizing it for its checked look and reading the
 * checked state, hover and palette afresh at each paint.
 */
#include "features/softphone/presentation/widgets/calling_choice_chip.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kPadX = 12;
constexpr int kHeight = 30;
constexpr qreal kFill = 0.18;

}  // namespace

CallingChoiceChip::CallingChoiceChip(const QString& label, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_color(color) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize CallingChoiceChip::sizeHint() const {
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    // The width is measured in the checked weight even while unchecked, so choosing a chip doesn't
    // change its size or shift its neighbours. A label 40 pixels wide in that weight asks for 2 *
    // 12 + 40 = 64.
    return {2 * kPadX + QFontMetrics(bold).horizontalAdvance(text()), kHeight};
}

void CallingChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    // Half a pixel in, the one-pixel pen falls on whole pixels and isn't cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill is the colour's tint over the surface, whatever alpha the colour itself carries.
    QColor opaque = m_color;
    opaque.setAlpha(255);
    painter.setPen(QPen(isChecked() ? opaque : palette().color(QPalette::Mid).darker(110), 1));
    painter.setBrush(isChecked() ? AppColors::withOpacity(opaque, kFill)
                                 : underMouse() ? AppColors::withOpacity(ink, 0.04) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, kHeight / 2.0, kHeight / 2.0);
    QFont label = font();
    label.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    painter.setFont(label);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zelmo
