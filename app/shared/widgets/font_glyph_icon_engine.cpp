/*
 * Renders an icon as text, so it stays sharp at any size. Both pixmap calls end in paint(), which
 * fits the font to the shorter side of the rectangle and centres the glyph.
 */
#include "shared/widgets/font_glyph_icon_engine.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace zelmo {

FontGlyphIconEngine::FontGlyphIconEngine(QString family, QString glyph, QColor color)
    : m_family(std::move(family)), m_glyph(std::move(glyph)), m_color(std::move(color)) {}

void FontGlyphIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor color = m_color;
    if (mode == QIcon::Disabled) {
        // Scales the colour's own alpha, so a translucent colour dims in proportion: 0.8 becomes
        // 0.36.
        color.setAlphaF(color.alphaF() * 0.45f);
    }
    const int side = qMin(rect.width(), rect.height());
    // A font's pixel size must be above zero, so an empty rectangle draws nothing.
    if (side <= 0) {
        return;
    }
    QFont font(m_family);
    font.setPixelSize(side);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter, m_glyph);
    painter->restore();
}

QPixmap FontGlyphIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

// `size` is in device pixels: the glyph's outline is drawn at the screen's resolution, never an
// enlarged bitmap.
QPixmap FontGlyphIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter painter(&pixmap);
    // With its ratio set, the pixmap is painted in logical units: 40x40 device pixels at scale 2
    // give a 20x20 rectangle.
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
}

QIconEngine* FontGlyphIconEngine::clone() const { return new FontGlyphIconEngine(m_family, m_glyph, m_color); }

QString FontGlyphIconEngine::key() const { return QStringLiteral("FontGlyphIconEngine"); }

}  // namespace zelmo
