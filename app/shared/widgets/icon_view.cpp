/*
 * Paints an icon through tintedPixmap() on each paint event, from the icon, colour and size it
 * holds. The setters change that state and schedule a repaint.
 */
#include "shared/widgets/icon_view.h"

#include "shared/widgets/tinted_pixmap.h"

#include <QPainter>

namespace zelmo {

IconView::IconView(QIcon icon, QColor color, int size, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_color(std::move(color)), m_size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void IconView::setIcon(const QIcon& icon, const QColor& color) {
    m_icon = icon;
    // Stores the colour and also schedules the repaint for the new icon.
    setColor(color);
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), tintedPixmap(m_icon, m_color, QSize(m_size, m_size), devicePixelRatioF()));
}

}  // namespace zelmo
