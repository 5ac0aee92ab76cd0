#include "features/calls/presentation/widgets/call_record_icons.h"

#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QLineF>
#include <QTransform>

#include <optional>

namespace zelmo {
namespace {

using Glyph = CallRecordIcons::Glyph;

// A four-pointed star with gently pinched sides around `centre`.
void star(QPainterPath& path, QPointF centre, qreal reach, qreal waist) {
    const qreal x = centre.x();
    const qreal y = centre.y();
    path.moveTo(x, y - reach);
    path.quadTo(x + waist, y - waist, x + reach, y);
    path.quadTo(x + waist, y + waist, x, y + reach);
    path.quadTo(x - waist, y + waist, x - reach, y);
    path.quadTo(x - waist, y - waist, x, y - reach);
    path.closeSubpath();
}

// A small handset in the lower left, leaving room for an arrow at the top right.
QPainterPath smallHandset() { return QTransform().translate(1, 4.6).scale(0.8, 0.8).map(IconGlyph::handset()); }

IconGlyph glyphFor(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::phoneOff:
        g.body = IconGlyph::handset();
        g.line({3, 3}, {21, 21});
        break;
    case Glyph::sparkle:
        star(g.body, {10, 13}, 8, 1.6);
        star(g.body, {18.5, 5}, 3.2, 0.7);
        break;
    case Glyph::hourglass:
        g.line({6, 3}, {18, 3});
        g.line({6, 21}, {18, 21});
        g.polyline({{7.5, 3}, {7.5, 6.5}, {12, 12}, {7.5, 17.5}, {7.5, 21}});
        g.polyline({{16.5, 3}, {16.5, 6.5}, {12, 12}, {16.5, 17.5}, {16.5, 21}});
        break;
    case Glyph::flag:
        g.line({5.5, 3}, {5.5, 21});
        g.polygon({{5.5, 4}, {18.5, 4}, {15.5, 8.5}, {18.5, 13}, {5.5, 13}});
        break;
    case Glyph::mood:
        g.details.addEllipse(QPointF(12, 12), 9, 9);
        g.dot({9, 10}, 1.3);
        g.dot({15, 10}, 1.3);
        g.details.arcMoveTo(QRectF(8, 9.5, 8, 6), 200);
        g.details.arcTo(QRectF(8, 9.5, 8, 6), 200, 140);
        break;
    case Glyph::priority:
        g.line({12, 4}, {12, 14.5});
        g.dot({12, 19.5}, 1.6);
        break;
    case Glyph::callback:
        g.body = IconGlyph::handset();
        g.line({21, 3}, {14.5, 9.5});
        g.polyline({{14.5, 4.5}, {14.5, 9.5}, {19.5, 9.5}});
        break;
    case Glyph::verified: {
        // A rosette: a circle with eight shallow lobes, and a check inside.
        QPainterPath rosette;
        for (int n = 0; n < 8; ++n) {
            const QPointF centre = QLineF::fromPolar(6.2, n * 45.0).translated(12, 12).p2();
            rosette.addEllipse(centre, 3.4, 3.4);
        }
        rosette.addEllipse(QPointF(12, 12), 6.5, 6.5);
        g.body = rosette.simplified();
        g.polyline({{8.8, 12.2}, {11, 14.4}, {15.4, 9.8}});
        break;
    }
    case Glyph::edit:
        g.polygon({{4, 20}, {4.6, 16.2}, {15.5, 5.3}, {18.7, 8.5}, {7.8, 19.4}});
        g.line({13.3, 7.5}, {16.5, 10.7});
        g.line({17, 3.8}, {20.2, 7});
        break;
    case Glyph::pauseCircle:
        g.details.addEllipse(QPointF(12, 12), 9, 9);
        g.line({10, 8.5}, {10, 15.5});
        g.line({14, 8.5}, {14, 15.5});
        break;
    case Glyph::phoneForwarded:
        g.body = smallHandset();
        g.line({13, 6.5}, {21, 6.5});
        g.polyline({{18, 3.5}, {21, 6.5}, {18, 9.5}});
        break;
    case Glyph::phoneMissed:
        g.body = smallHandset();
        g.polyline({{12.5, 3}, {16.5, 7}, {20.5, 3}});
        break;
    case Glyph::cancelCircle:
        g.details.addEllipse(QPointF(12, 12), 9, 9);
        g.line({9, 9}, {15, 15});
        g.line({15, 9}, {9, 15});
        break;
    default:
        break;  // drawn by the other sets
    }
    return g;
}

std::optional<SoftphoneIcons::Glyph> softphoneGlyph(Glyph glyph) {
    switch (glyph) {
    case Glyph::callReceived:
        return SoftphoneIcons::Glyph::callReceived;
    case Glyph::callMade:
        return SoftphoneIcons::Glyph::callMade;
    case Glyph::callEnd:
        return SoftphoneIcons::Glyph::callEnd;
    case Glyph::phoneInTalk:
        return SoftphoneIcons::Glyph::phoneInTalk;
    case Glyph::ringing:
        return SoftphoneIcons::Glyph::ringing;
    case Glyph::play:
        return SoftphoneIcons::Glyph::play;
    case Glyph::timer:
        return SoftphoneIcons::Glyph::timer;
    case Glyph::person:
        return SoftphoneIcons::Glyph::person;
    case Glyph::close:
        return SoftphoneIcons::Glyph::close;
    default:
        return std::nullopt;
    }
}

std::optional<QString> navigationName(Glyph glyph) {
    switch (glyph) {
    case Glyph::tag:
        return QStringLiteral("tag_outlined");
    case Glyph::task:
        return QStringLiteral("task_outlined");
    case Glyph::search:
        return QStringLiteral("search");
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon CallRecordIcons::icon(Glyph glyph, const QColor& color) {
    if (glyph == Glyph::copy) {
        return AppIcons::icon(AppIcons::Glyph::copy, color);
    }
    if (const auto phone = softphoneGlyph(glyph)) {
        return SoftphoneIcons::icon(*phone, color);
    }
    if (const auto name = navigationName(glyph)) {
        return NavIcons::icon(*name, color);
    }
    const bool filled = glyph == Glyph::sparkle;
    return QIcon(new StrokeIconEngine(glyphFor(glyph), color, filled));
}

}  // namespace zelmo
