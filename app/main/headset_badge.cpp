/*
 * Paints the badge from vector shapes: the background first, then the headset on top.
 */
#include "main/headset_badge.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo {

HeadsetBadge::HeadsetBadge(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

void HeadsetBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::kSeed);
    painter.drawRoundedRect(rect(), 8, 8);

    // Drawn on a 24-unit grid centred in the badge.
    painter.translate(8, 8);
    // The offset of 8 is (40 - 24) / 2.
    QPen band(ThemeColors::of(ColorRole::OnColor), 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(band);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: from three o'clock, 180 degrees anticlockwise gives
    // the upper half.
    painter.drawArc(QRectF(4, 3, 16, 16), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColors::of(ColorRole::OnColor));
    painter.drawRoundedRect(QRectF(2.5, 10, 4.5, 7.5), 1.5, 1.5);
    // Mirrors the left cup, which spans 2.5 to 7, about x = 12.
    painter.drawRoundedRect(QRectF(17, 10, 4.5, 7.5), 1.5, 1.5);
    painter.setPen(band);
    QPainterPath boom;
    // Starts at the right cup's lower edge, 10 + 7.5, and ends inside the dot drawn last.
    boom.moveTo(19.2, 17.5);
    boom.quadTo(19.2, 21, 14, 21);
    painter.drawPath(boom);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(13, 21), 1.6, 1.6);
}

}  // namespace zelmo
