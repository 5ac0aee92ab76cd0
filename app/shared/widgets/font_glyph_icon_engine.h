#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

namespace zelmo {

// Paints one glyph of an icon font (a code point, or a name the font turns into a glyph by ligature)
// in one colour, dimmed when the icon is shown disabled, filling the square it is given.
class FontGlyphIconEngine final : public QIconEngine {
public:
    FontGlyphIconEngine(QString family, QString glyph, QColor color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString m_family;
    QString m_glyph;
    QColor m_color;
};

}  // namespace zelmo
