/*
 * Paints a checkable button as a rounded outline holding an icon, a label and a count pill, laid
 * out left to right. sizeHint and paintEvent add up the same paddings and use the same two font
 * helpers, so a change to one has to be made in the other or the pill is cut off. The checked
 * state picks the colours, and setCount feeds both the width and the pill text.
 */
#include "features/booking/presentation/booking_pipeline_tab.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kPadX = 12;
constexpr int kGap = 6;
constexpr int kBadgeHeight = 18;
constexpr int kBadgePadX = 6;

QFont labelFont(QFont font, bool chosen) {
    font.setWeight(chosen ? QFont::Bold : QFont::DemiBold);
    return font;
}

// Scales from the widget's own font, so a 10 pt font gives an 8.2 pt badge. The font must be sized
// in points, since pointSizeF() is -1 for one sized in pixels.
QFont badgeFont(QFont font) {
    font.setWeight(QFont::Bold);
    font.setPointSizeF(font.pointSizeF() * 0.82);
    return font;
}

}  // namespace

BookingPipelineTab::BookingPipelineTab(BookingStatus status, QWidget* parent)
    : QAbstractButton(parent),
      m_status(status),
      m_chosenIcon(MaterialIcons::icon(status.icon(), status.color())),
      m_plainIcon(MaterialIcons::icon(status.icon(), AppColors::muted())) {
    setText(status.label());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(status.label());
}

void BookingPipelineTab::setCount(int count) {
    if (count == m_count) {
        return;
    }
    m_count = count;
    // A longer number needs a wider tab, as from 9 to 10, so the layout has to ask for the size
    // again. The update() after it covers a new number that leaves the size as it was.
    updateGeometry();
    update();
}

QSize BookingPipelineTab::sizeHint() const {
    // Sized for the bold label either way, so choosing a tab does not move its neighbours.
    const int label = QFontMetrics(labelFont(font(), true)).horizontalAdvance(text());
    // A number 5 px wide gives 5 + 12 = 17, which the qMax below raises to 18, a circle; one 20 px
    // wide gives a 32 px pill.
    const int badge = QFontMetrics(badgeFont(font())).horizontalAdvance(countText()) + 2 * kBadgePadX;
    return {kPadX + IconSize::small + kGap + label + kGap + qMax(badge, kBadgeHeight) + kPadX, kHeight};
}

void BookingPipelineTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const QColor color = m_status.color();
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor neutral = palette().color(QPalette::Mid).darker(110);
    // The half pixel inset puts the 1 px outline on whole pixels; on the plain rect it would blur
    // over two and be clipped at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(chosen ? color : neutral, 1));
    painter.setBrush(chosen ? AppColors::withOpacity(color, 0.10)
                            : underMouse() ? AppColors::withOpacity(ink, 0.04) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 8, 8);

    int x = kPadX;
    (chosen ? m_chosenIcon : m_plainIcon).paint(&painter, QRect(x, (height() - IconSize::small) / 2, IconSize::small, IconSize::small));
    x += IconSize::small + kGap;
    const QFont label = labelFont(font(), chosen);
    const int labelWidth = QFontMetrics(label).horizontalAdvance(text());
    painter.setFont(label);
    painter.setPen(chosen ? color : AppColors::muted());
    painter.drawText(QRect(x, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += labelWidth + kGap;

    const QFont badge = badgeFont(font());
    const int badgeWidth = qMax(QFontMetrics(badge).horizontalAdvance(countText()) + 2 * kBadgePadX, kBadgeHeight);
    const QRectF pill(x, (height() - kBadgeHeight) / 2.0, badgeWidth, kBadgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen ? color : AppColors::withOpacity(ink, 0.08));
    painter.drawRoundedRect(pill, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setFont(badge);
    painter.setPen(chosen ? AppColors::onColor() : AppColors::muted());
    painter.drawText(pill, Qt::AlignCenter, countText());
}

}  // namespace zelmo
