#include "shared/widgets/app_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QPainterPath>

#include <optional>

namespace zelmo {
namespace {

using Glyph = AppIcons::Glyph;

// Every glyph is drawn on a 24 by 24 grid with 2-unit round strokes.

void circle(QPainterPath& path, qreal radius = 9) { path.addEllipse(QPointF(12, 12), radius, radius); }

void line(QPainterPath& path, QPointF from, QPointF to) {
    path.moveTo(from);
    path.lineTo(to);
}

void polyline(QPainterPath& path, std::initializer_list<QPointF> points) {
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it) {
        path.lineTo(*it);
    }
}

QPainterPath strokes(Glyph glyph) {
    QPainterPath p;
    switch (glyph) {
    case Glyph::checkCircle:
        circle(p);
        polyline(p, {{8, 12.2}, {10.9, 15}, {16, 9.4}});
        break;
    case Glyph::errorCircle:
        circle(p);
        line(p, {12, 7.5}, {12, 12.8});
        break;
    case Glyph::warning:
        polyline(p, {{12, 3.5}, {21.5, 20}, {2.5, 20}, {12, 3.5}});
        line(p, {12, 9.5}, {12, 14});
        break;
    case Glyph::info:
        circle(p);
        line(p, {12, 11}, {12, 16.5});
        break;
    case Glyph::cloudOff: {
        QPainterPath cloud;
        cloud.setFillRule(Qt::WindingFill);
        cloud.addRoundedRect(QRectF(3, 11.5, 18, 7.5), 3.75, 3.75);
        cloud.addEllipse(QPointF(9.5, 11), 4.6, 4.6);
        cloud.addEllipse(QPointF(15.2, 11.8), 3.6, 3.6);
        p.addPath(cloud.simplified());
        line(p, {4, 4}, {20, 20});
        break;
    }
    case Glyph::refresh:
        p.arcMoveTo(QRectF(4, 4, 16, 16), 60);
        p.arcTo(QRectF(4, 4, 16, 16), 60, 300);
        polyline(p, {{15.2, 3.2}, {16, 5.1}, {13.8, 6.9}});
        break;
    case Glyph::plus:
        line(p, {12, 5}, {12, 19});
        line(p, {5, 12}, {19, 12});
        break;
    case Glyph::phone:
        p = IconGlyph::handset();
        break;
    case Glyph::message:
        p.moveTo(7, 17);
        p.lineTo(5.5, 17);
        p.arcTo(QRectF(3, 12, 5, 5), 270, -90);
        p.lineTo(3, 6.5);
        p.arcTo(QRectF(3, 4, 5, 5), 180, -90);
        p.lineTo(18.5, 4);
        p.arcTo(QRectF(16, 4, 5, 5), 90, -90);
        p.lineTo(21, 14.5);
        p.arcTo(QRectF(16, 12, 5, 5), 0, -90);
        p.lineTo(11.5, 17);
        p.lineTo(7, 20.5);
        p.closeSubpath();
        break;
    case Glyph::history:
        p.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 200);
        p.arcTo(QRectF(3.5, 3.5, 17, 17), 200, -340);
        polyline(p, {{3.2, 5.2}, {3.8, 9.6}, {8, 8.8}});
        polyline(p, {{12, 7.5}, {12, 12}, {15, 14}});
        break;
    case Glyph::copy:
        p.addRoundedRect(QRectF(9, 9, 12, 12), 2, 2);
        p.moveTo(6, 15);
        p.lineTo(5, 15);
        p.arcTo(QRectF(3, 13, 4, 2), 270, -90);
        p.lineTo(3, 5);
        p.arcTo(QRectF(3, 3, 4, 4), 180, -90);
        p.lineTo(13, 3);
        p.arcTo(QRectF(11, 3, 4, 4), 90, -90);
        p.lineTo(15, 6);
        break;
    case Glyph::users:
        p.addEllipse(QPointF(9, 8), 3.6, 3.6);
        p.moveTo(2.5, 20);
        p.cubicTo(2.5, 13.5, 15.5, 13.5, 15.5, 20);
        p.moveTo(15.5, 4.6);
        p.cubicTo(19.5, 5.6, 19.5, 10.4, 15.5, 11.4);
        p.moveTo(18.2, 14.4);
        p.cubicTo(20.4, 15.2, 21.5, 17, 21.5, 20);
        break;
    case Glyph::calendar:
        p.addRoundedRect(QRectF(3, 5, 18, 16), 2.5, 2.5);
        line(p, {3, 10}, {21, 10});
        line(p, {8, 3}, {8, 7});
        line(p, {16, 3}, {16, 7});
        break;
    case Glyph::trendUp:
        polyline(p, {{3, 17}, {9, 11}, {13, 15}, {21, 7}});
        polyline(p, {{15, 7}, {21, 7}, {21, 13}});
        break;
    case Glyph::inbox:
        polyline(p, {{3, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {21, 13}});
        p.moveTo(5.5, 5.5);
        p.lineTo(3, 13);
        p.lineTo(3, 18.5);
        p.arcTo(QRectF(3, 17, 3, 3), 180, 90);
        p.lineTo(19.5, 20);
        p.arcTo(QRectF(18, 17, 3, 3), 270, 90);
        p.lineTo(21, 13);
        p.lineTo(18.5, 5.5);
        p.arcTo(QRectF(16.5, 4, 3, 3), 0, 90);
        p.lineTo(6.5, 4);
        break;
    }
    return p;
}

// The dots of "!" and "i" marks, filled rather than stroked.
std::optional<QPointF> dot(Glyph glyph) {
    switch (glyph) {
    case Glyph::errorCircle:
        return QPointF(12, 16.4);
    case Glyph::warning:
        return QPointF(12, 17.1);
    case Glyph::info:
        return QPointF(12, 7.6);
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon AppIcons::icon(Glyph glyph, const QColor& color) {
    IconGlyph lines;
    lines.details = strokes(glyph);
    if (const auto centre = dot(glyph)) {
        lines.dot(*centre, AppIcons::kDotRadius);
    }
    return QIcon(new StrokeIconEngine(std::move(lines), color));
}

}  // namespace zelmo
