/*
 * Measures and paints a pill straight onto a painter, with no widget behind it. size and paint
 * take their measures and font from the same two helpers, so a cell sized with size holds the
 * label uncut. Only the label's colour is adjusted for contrast, through readable; fill, outline
 * and icon keep the given colour.
 */
#include "shared/widgets/pill_painter.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/tinted_pixmap.h"
#include "shared/widgets/typography.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace zelmo {
namespace {

// The measures of AppPill's layout.
struct Metrics {
    QMargins padding;
    int iconSize;
    int spacing;
};

Metrics metrics(bool compact) {
    return compact ? Metrics{QMargins(7, 1, 7, 1), 11, 3} : Metrics{QMargins(10, 3, 10, 3), 14, 5};
}

QFont pillFont(bool compact) {
    QFont font = compact ? Typography::overline() : Typography::caption();
    font.setWeight(QFont::Bold);
    return font;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is made
// linear before weighting: a mid grey of 0.5 counts as about 0.214.
qreal luminance(const QColor& color) {
    const auto linear = [](qreal channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05); the order of
// the arguments does not matter.
qreal contrast(const QColor& a, const QColor& b) {
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The pill's colour, moved toward the theme's text colour as far as it takes to read on the surface
// under it (a dark status colour on the dark theme, or on a selected row).
QColor readable(const QColor& color, const QColor& surface, const QColor& text) {
    constexpr qreal kLegible = 4.5;
    QColor mixed = color;
    // Each step mixes afresh from the original colour, 10% further toward the text colour, and
    // stops at the first mix that reaches 4.5. A colour that already does is returned as it came;
    // step 10 is the text colour itself, the last resort even if it falls short.
    for (int step = 1; step <= 10 && contrast(mixed, surface) < kLegible; ++step) {
        const qreal t = step / 10.0;
        mixed = QColor::fromRgbF(float(color.redF() * (1 - t) + text.redF() * t),
                                 float(color.greenF() * (1 - t) + text.greenF() * t),
                                 float(color.blueF() * (1 - t) + text.blueF() * t));
    }
    return mixed;
}

}  // namespace

PillPainter::PillPainter(QString label, QColor color, QIcon icon, bool compact)
    : m_label(std::move(label)), m_color(std::move(color)), m_icon(std::move(icon)), m_compact(compact) {}

// For example, a regular pill with an icon and a label 30.2 wide in a font 15 high: 31 + 14 + 5 +
// 20 makes 70 wide, and 15 + 6 makes 21 high.
QSize PillPainter::size() const {
    const Metrics m = metrics(m_compact);
    const QFont font = pillFont(m_compact);
    // Rounded up: a label given its rounded-down width would be elided ("N…" for "New").
    int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(m_label)));
    int height = QFontMetrics(font).height();
    if (!m_icon.isNull()) {
        width += m.iconSize + m.spacing;
        height = qMax(height, m.iconSize);
    }
    return {width + m.padding.left() + m.padding.right(), height + m.padding.top() + m.padding.bottom()};
}

void PillPainter::paint(QPainter& painter, const QRect& area, Qt::Alignment alignment) const {
    const Metrics m = metrics(m_compact);
    const QSize wanted = size();
    // Only the width gives way to a narrow area; the height stays as wanted, centred on the area.
    const QRect box = QStyle::alignedRect(Qt::LeftToRight, alignment | Qt::AlignVCenter,
                                          QSize(qMin(wanted.width(), area.width()), wanted.height()), area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel outline covers whole pixels and is not
    // blurred over two by antialiasing.
    const QRectF outline = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outline.height() / 2;
    painter.setBrush(AppColors::withOpacity(m_color, 0.12));
    painter.setPen(QPen(AppColors::withOpacity(m_color, 0.35), 1));
    painter.drawRoundedRect(outline, radius, radius);

    QRect content = box.marginsRemoved(m.padding);
    if (!m_icon.isNull()) {
        const QRect iconRect(content.left(), content.center().y() - m.iconSize / 2 + 1, m.iconSize, m.iconSize);
        painter.drawPixmap(iconRect, tintedPixmap(m_icon, m_color, iconRect.size(), painter.device()->devicePixelRatioF()));
        // QRect::right() is the last column inside the rectangle, hence the + 1. With the content
        // at 10 and an icon 14 wide, right() is 23 and the label starts at 29, the 10 + 14 + 5
        // that size allows for.
        content.setLeft(iconRect.right() + 1 + m.spacing);
    }
    const QFont font = pillFont(m_compact);
    painter.setFont(font);
    const QPalette palette = QApplication::palette();
    painter.setPen(readable(m_color, palette.color(QPalette::Base), palette.color(QPalette::Text)));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(m_label, Qt::ElideRight, content.width()));
    painter.restore();
}

}  // namespace zelmo
