#include "shared/widgets/account_icons.h"

#include "shared/widgets/app_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QPainterPath>

namespace zelmo {
namespace {

using Glyph = AccountIcons::Glyph;

void addEye(QPainterPath& p) {
    p.moveTo(2.5, 12);
    p.cubicTo(6, 5.5, 18, 5.5, 21.5, 12);
    p.cubicTo(18, 18.5, 6, 18.5, 2.5, 12);
    p.closeSubpath();
    p.addEllipse(QPointF(12, 12), 3, 3);
}

void addPadlock(QPainterPath& p, const QRectF& body, qreal shackleWidth, qreal shackleHeight) {
    p.addRoundedRect(body, 2, 2);
    const qreal left = body.center().x() - shackleWidth / 2;
    p.moveTo(left, body.top());
    p.lineTo(left, body.top() - shackleHeight + shackleWidth / 2);
    p.arcTo(QRectF(left, body.top() - shackleHeight, shackleWidth, shackleWidth), 180, -180);
    p.lineTo(left + shackleWidth, body.top());
}

QPainterPath strokes(Glyph glyph) {
    QPainterPath p;
    switch (glyph) {
    case Glyph::mail:
        p.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p.moveTo(3.8, 7);
        p.lineTo(12, 13);
        p.lineTo(20.2, 7);
        break;
    case Glyph::lock:
        addPadlock(p, QRectF(5, 11, 14, 10), 8, 8);
        break;
    case Glyph::lockReset:
        // A small padlock inside an almost closed circular arrow.
        p.arcMoveTo(QRectF(3, 3, 18, 18), 110);
        p.arcTo(QRectF(3, 3, 18, 18), 110, 300);
        p.moveTo(4.2, 6.4);
        p.lineTo(5.3, 9.1);
        p.lineTo(8.2, 8.3);
        addPadlock(p, QRectF(9, 12, 6, 4.6), 3.6, 3.6);
        break;
    case Glyph::eye:
        addEye(p);
        break;
    case Glyph::eyeOff:
        addEye(p);
        p.moveTo(4, 4);
        p.lineTo(20, 20);
        break;
    case Glyph::headset:
        p.moveTo(4.5, 13);
        p.lineTo(4.5, 12);
        p.arcTo(QRectF(4.5, 4.5, 15, 15), 180, -180);
        p.lineTo(19.5, 13);
        p.addRoundedRect(QRectF(3, 12.5, 4.5, 6.5), 1.6, 1.6);
        p.addRoundedRect(QRectF(16.5, 12.5, 4.5, 6.5), 1.6, 1.6);
        p.moveTo(18.8, 19);
        p.quadTo(18.5, 21.3, 14.5, 21.3);
        break;
    case Glyph::clock:
        p.addEllipse(QPointF(12, 12), 9, 9);
        p.moveTo(12, 7.5);
        p.lineTo(12, 12);
        p.lineTo(15.2, 14);
        break;
    case Glyph::power:
        p.arcMoveTo(QRectF(4, 4.5, 16, 16), 125);
        p.arcTo(QRectF(4, 4.5, 16, 16), 125, 290);
        p.moveTo(12, 2.8);
        p.lineTo(12, 11);
        break;
    }
    return p;
}

QList<QPointF> dots(Glyph glyph) {
    if (glyph == Glyph::lock) {
        return {QPointF(12, 16)};
    }
    if (glyph == Glyph::headset) {
        return {QPointF(13.6, 21.3)};
    }
    return {};
}

}  // namespace

QIcon AccountIcons::icon(Glyph glyph, const QColor& color) {
    IconGlyph lines;
    lines.details = strokes(glyph);
    for (const QPointF& centre : dots(glyph)) {
        lines.dot(centre, AppIcons::kDotRadius);
    }
    return QIcon(new StrokeIconEngine(std::move(lines), color));
}

}  // namespace zelmo
