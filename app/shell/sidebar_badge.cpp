/*
 * Keeps a count and derives everything else from it: visibility, text, size and the painted pill.
 * Setting the count is the single entry point for changes.
 */
#include "shell/sidebar_badge.h"

#include "shared/widgets/app_colors.h"
#include "shell/badge_count.h"

#include <QFontMetrics>
#include <QPainter>

namespace zelmo {

SidebarBadge::SidebarBadge(bool small, QWidget* parent) : QWidget(parent), m_small(small) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Presses go through to the widget under the badge, so covering part of an entry does not
    // block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

void SidebarBadge::setCount(int count) {
    m_count = count;
    setVisible(count > 0);
    // The size is set directly for a badge placed by hand, and the layout is told as well for one
    // that sits in a layout. Both need the new count stored first.
    resize(sizeHint());
    updateGeometry();
    update();
}

QString SidebarBadge::text() const { return m_count > 0 ? BadgeCount::label(m_count) : QString(); }

QFont SidebarBadge::badgeFont() const {
    QFont font = this->font();
    font.setPixelSize(m_small ? 9 : 11);
    font.setWeight(QFont::Bold);
    return font;
}

QSize SidebarBadge::sizeHint() const {
    const int height = m_small ? 15 : 19;
    const int textWidth = QFontMetrics(badgeFont()).horizontalAdvance(text());
    // The width never drops below the height, so a short text gives a circle: in the small form, a
    // 5-pixel digit needs 13 and gets 15.
    return {qMax(height, textWidth + (m_small ? 8 : 12)), height};
}

void SidebarBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::danger());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(badgeFont());
    painter.setPen(AppColors::onColor());
    painter.drawText(pill, Qt::AlignCenter, text());
}

}  // namespace zelmo
