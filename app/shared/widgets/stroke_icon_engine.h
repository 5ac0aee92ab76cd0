#pragma once

#include <QColor>
#include <QIconEngine>
#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace zelmo {

// Paints a line icon drawn on a 24 by 24 grid: `strokes` with 2-unit round pens, `dots` as small
// filled circles, in one colour (dimmed when the icon is shown disabled).
class StrokeIconEngine final : public QIconEngine {
public:
    StrokeIconEngine(QPainterPath strokes, QList<QPointF> dots, QColor color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    QPainterPath m_strokes;
    QList<QPointF> m_dots;
    QColor m_color;
};

}  // namespace zelmo
