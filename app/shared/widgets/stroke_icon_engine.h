#pragma once

#include "shared/widgets/icon_glyph.h"

#include <QColor>
#include <QIconEngine>

class QImage;

namespace zelmo {

// Paints an IconGlyph in one colour (dimmed when the icon is shown disabled) with 2-unit round
// pens: outlined, or in its filled form with the details cut out of the filled body.
class StrokeIconEngine final : public QIconEngine {
public:
    StrokeIconEngine(IconGlyph glyph, QColor color, bool filled = false);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    void draw(QImage& image, qreal side, const QColor& color) const;

    IconGlyph m_glyph;
    QColor m_color;
    bool m_filled;
};

}  // namespace zelmo
