#include "shared/widgets/stroke_icon_engine.h"

#include <QPainter>
#include <QPixmap>

namespace zelmo {

StrokeIconEngine::StrokeIconEngine(QPainterPath strokes, QList<QPointF> dots, QColor color)
    : m_strokes(std::move(strokes)), m_dots(std::move(dots)), m_color(std::move(color)) {}

void StrokeIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor color = m_color;
    if (mode == QIcon::Disabled) {
        color.setAlphaF(color.alphaF() * 0.45f);
    }
    const qreal side = qMin(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
    painter->scale(side / 24.0, side / 24.0);
    painter->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_strokes);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    for (const QPointF& dot : m_dots) {
        painter->drawEllipse(dot, 1.25, 1.25);
    }
    painter->restore();
}

QPixmap StrokeIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* StrokeIconEngine::clone() const { return new StrokeIconEngine(m_strokes, m_dots, m_color); }

}  // namespace zelmo
