#include "features/softphone/presentation/widgets/softphone_icons.h"

#include "shared/widgets/account_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QTransform>

namespace zelmo {
namespace {

using Glyph = SoftphoneIcons::Glyph;

// A small handset in the lower left, leaving room for an arrow or waves at the top right.
QPainterPath smallHandset() { return QTransform().translate(1, 4.6).scale(0.8, 0.8).map(IconGlyph::handset()); }

void microphone(IconGlyph& g) {
    g.rect({9, 3, 6, 11}, 3);
    g.details.arcMoveTo(QRectF(5.5, 5.5, 13, 13), 180);
    g.details.arcTo(QRectF(5.5, 5.5, 13, 13), 180, 180);
    g.line({12, 18.5}, {12, 21});
}

IconGlyph glyphFor(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::tethering:
    case Glyph::tetheringOff:
        g.dot({12, 12}, 2);
        g.details.arcMoveTo(QRectF(7, 7, 10, 10), -45);
        g.details.arcTo(QRectF(7, 7, 10, 10), -45, 270);
        g.details.arcMoveTo(QRectF(3, 3, 18, 18), -45);
        g.details.arcTo(QRectF(3, 3, 18, 18), -45, 270);
        if (glyph == Glyph::tetheringOff) {
            g.line({3.5, 3.5}, {20.5, 20.5});
        }
        break;
    case Glyph::sync:
        g.details.arcMoveTo(QRectF(4, 4, 16, 16), 30);
        g.details.arcTo(QRectF(4, 4, 16, 16), 30, 150);
        g.polyline({{7, 9.5}, {4, 12}, {1.8, 8.8}});
        g.details.arcMoveTo(QRectF(4, 4, 16, 16), 210);
        g.details.arcTo(QRectF(4, 4, 16, 16), 210, 150);
        g.polyline({{17, 14.5}, {20, 12}, {22.2, 15.2}});
        break;
    case Glyph::errorOutline:
        g.details.addEllipse(QPointF(12, 12), 9, 9);
        g.line({12, 7.5}, {12, 13});
        g.dot({12, 16.5}, AppIcons::kDotRadius);
        break;
    case Glyph::callReceived:
    case Glyph::callMade:
        g.body = smallHandset();
        if (glyph == Glyph::callMade) {
            g.line({13, 11}, {21, 3});
            g.polyline({{15.5, 3}, {21, 3}, {21, 8.5}});
        } else {
            g.line({21, 3}, {13.5, 10.5});
            g.polyline({{13.5, 5}, {13.5, 10.5}, {19, 10.5}});
        }
        break;
    case Glyph::callEnd:
        // The handset laid on its back, ends pointing down.
        g.body.moveTo(2.5, 15.5);
        g.body.lineTo(2.5, 12.8);
        g.body.cubicTo(7, 7.8, 17, 7.8, 21.5, 12.8);
        g.body.lineTo(21.5, 15.5);
        g.body.lineTo(17.2, 16.5);
        g.body.lineTo(16.4, 13.4);
        g.body.cubicTo(13.5, 12.3, 10.5, 12.3, 7.6, 13.4);
        g.body.lineTo(6.8, 16.5);
        g.body.closeSubpath();
        break;
    case Glyph::call:
        g.body = IconGlyph::handset();
        break;
    case Glyph::ringing:
    case Glyph::phoneInTalk:
        g.body = smallHandset();
        g.details.arcMoveTo(QRectF(7, -3, 16, 16), 200);
        g.details.arcTo(QRectF(7, -3, 16, 16), 200, 50);
        g.details.arcMoveTo(QRectF(3, -7, 24, 24), 200);
        g.details.arcTo(QRectF(3, -7, 24, 24), 200, 50);
        if (glyph == Glyph::ringing) {
            g.line({14, 2.5}, {14, 4.5});
            g.line({21.5, 10}, {19.5, 10});
        }
        break;
    case Glyph::timer:
        g.details.addEllipse(QPointF(12, 13.5), 7.5, 7.5);
        g.line({12, 13.5}, {12, 9.5});
        g.line({9.5, 2.5}, {14.5, 2.5});
        g.line({18.2, 6.8}, {19.6, 5.4});
        break;
    case Glyph::mic:
        microphone(g);
        break;
    case Glyph::micOff:
        microphone(g);
        g.line({4, 4}, {20, 20});
        break;
    case Glyph::pause:
        g.rect({6.5, 5, 3.5, 14}, 1);
        g.rect({14, 5, 3.5, 14}, 1);
        break;
    case Glyph::play:
        g.body.moveTo(8, 5);
        g.body.lineTo(19, 12);
        g.body.lineTo(8, 19);
        g.body.closeSubpath();
        break;
    case Glyph::noise:
        g.line({3, 10.5}, {3, 13.5});
        g.line({7, 7}, {7, 17});
        g.line({11, 4}, {11, 20});
        g.line({15, 8}, {15, 16});
        g.line({19, 10}, {19, 14});
        g.details.arcMoveTo(QRectF(15, 3, 6, 6), 0);
        g.details.arcTo(QRectF(15, 3, 6, 6), 0, 180);
        break;
    case Glyph::badge:
        g.rect({3, 6, 18, 14}, 2);
        g.rect({9, 3, 6, 4}, 1);
        g.details.addEllipse(QPointF(9, 12.5), 2, 2);
        g.line({6, 17}, {12, 17});
        g.line({14, 11.5}, {18, 11.5});
        g.line({14, 15}, {18, 15});
        break;
    case Glyph::backspace:
        g.body.moveTo(8, 5);
        g.body.lineTo(21, 5);
        g.body.lineTo(21, 19);
        g.body.lineTo(8, 19);
        g.body.lineTo(2.5, 12);
        g.body.closeSubpath();
        g.line({11, 9}, {17, 15});
        g.line({17, 9}, {11, 15});
        break;
    case Glyph::paste:
        g.rect({5, 4.5, 14, 17}, 2);
        g.rect({9, 2.5, 6, 4}, 1);
        g.line({8.5, 12}, {15.5, 12});
        g.line({8.5, 16}, {13.5, 16});
        break;
    case Glyph::close:
        g.line({6, 6}, {18, 18});
        g.line({18, 6}, {6, 18});
        break;
    case Glyph::collapse:
        g.polyline({{6, 9}, {12, 15}, {18, 9}});
        break;
    case Glyph::business:
        g.rect({3.5, 8, 8, 13}, 1);
        g.rect({11.5, 3, 9, 18}, 1);
        g.line({14.5, 7}, {17.5, 7});
        g.line({14.5, 11}, {17.5, 11});
        g.line({14.5, 15}, {17.5, 15});
        g.line({6.5, 12}, {8.5, 12});
        g.line({6.5, 16}, {8.5, 16});
        break;
    case Glyph::person:
        g.person(12, 7.5, 4, 8, 21);
        break;
    case Glyph::block:
        g.circle({12, 12}, 9);
        g.line({5.6, 18.4}, {18.4, 5.6});
        break;
    case Glyph::eventRepeat:
        g.rect({3.5, 5, 17, 15.5}, 2);
        g.line({3.5, 9.5}, {20.5, 9.5});
        g.line({8, 3}, {8, 6.5});
        g.line({16, 3}, {16, 6.5});
        g.details.arcMoveTo(QRectF(8.5, 11.5, 7, 7), 90);
        g.details.arcTo(QRectF(8.5, 11.5, 7, 7), 90, 270);
        g.polyline({{10.8, 10.6}, {12.4, 11.5}, {11, 12.8}});
        break;
    case Glyph::speaker:
        g.polygon({{4, 9.5}, {7.5, 9.5}, {12, 5.5}, {12, 18.5}, {7.5, 14.5}, {4, 14.5}});
        g.details.arcMoveTo(QRectF(10.5, 8.5, 7, 7), -50);
        g.details.arcTo(QRectF(10.5, 8.5, 7, 7), -50, 100);
        g.details.arcMoveTo(QRectF(8.5, 5, 13, 14), -55);
        g.details.arcTo(QRectF(8.5, 5, 13, 14), -55, 110);
        break;
    case Glyph::addCall:
        g.body = smallHandset();
        g.line({17.5, 2.5}, {17.5, 9.5});
        g.line({14, 6}, {21, 6});
        break;
    case Glyph::notes:
        g.rect({5, 3, 14, 18}, 2);
        g.line({8.5, 8}, {15.5, 8});
        g.line({8.5, 12}, {15.5, 12});
        g.line({8.5, 16}, {12.5, 16});
        break;
    case Glyph::more:
        g.dot({12, 5.5}, 1.8);
        g.dot({12, 12}, 1.8);
        g.dot({12, 18.5}, 1.8);
        break;
    case Glyph::dialpad:
    case Glyph::headset:
        break;  // drawn by the navigation and account sets
    }
    return g;
}

}  // namespace

QIcon SoftphoneIcons::icon(Glyph glyph, const QColor& color) {
    if (glyph == Glyph::headset) {
        return AccountIcons::icon(AccountIcons::Glyph::headset, color);
    }
    if (glyph == Glyph::dialpad) {
        return NavIcons::icon(QStringLiteral("dialpad"), color);
    }
    const bool filled = glyph == Glyph::pause || glyph == Glyph::play;
    return QIcon(new StrokeIconEngine(glyphFor(glyph), color, filled));
}

}  // namespace zelmo
