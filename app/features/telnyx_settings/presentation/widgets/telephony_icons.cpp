/*
 * Gives each TelephonyIcons glyph as a QIcon in the asked colour. Glyphs that a shared set has are
 * forwarded to NavIcons or AppIcons; the others are recorded as strokes by drawn() and handed to a
 * StrokeIconEngine. The two switches complement each other, so a new glyph needs a case in exactly
 * one of them: with a case in neither it compiles, but its IconGlyph stays empty.
 */
#include "features/telnyx_settings/presentation/widgets/telephony_icons.h"

#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = TelephonyIcons::Glyph;

IconGlyph drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::wallet:
        g.rect({3, 6, 18, 14}, 2.5);
        g.polyline({{5, 6}, {15, 3}, {16.5, 6}});
        g.rect({14, 11, 7, 5}, 1.5);
        g.dot({17, 13.5}, 1);
        break;
    case Glyph::deleteBin:
        g.polygon({{6, 7}, {18, 7}, {17, 21}, {7, 21}});
        g.line({4, 7}, {20, 7});
        g.polyline({{9, 7}, {9.5, 4}, {14.5, 4}, {15, 7}});
        g.line({10, 11}, {10, 17});
        g.line({14, 11}, {14, 17});
        break;
    case Glyph::openInNew:
        g.polyline({{11, 4}, {4, 4}, {4, 20}, {20, 20}, {20, 13}});
        g.polyline({{14, 4}, {20, 4}, {20, 10}});
        g.line({20, 4}, {11, 13});
        break;
    case Glyph::key:
    case Glyph::keyOff:
        g.circle({7.5, 14.5}, 4);
        g.polyline({{10.5, 11.5}, {19, 3}});
        g.polyline({{16, 6}, {18.5, 8.5}});
        g.polyline({{13.5, 8.5}, {15.5, 10.5}});
        // The struck-out key is the plain key plus one diagonal, so a change to the key's shape
        // reaches both glyphs.
        if (glyph == Glyph::keyOff) {
            g.line({3, 3}, {21, 21});
        }
        break;
    case Glyph::smsFailed:
        g.polygon({{3, 4}, {21, 4}, {21, 17}, {8, 17}, {3, 21}});
        g.line({12, 7.5}, {12, 11.5});
        g.dot({12, 14}, 1.2);
        break;
    case Glyph::sync:
        // The second arc and its head are the first pair turned by half around (12, 12): {4, 11}
        // becomes {20, 13}. Move a point in one and its partner must move too.
        g.polyline({{4, 11}, {5.5, 7}, {9, 4.5}, {13, 4}, {17, 5.5}, {19.5, 8.5}});
        g.polyline({{20, 4}, {19.5, 8.5}, {15, 8.5}});
        g.polyline({{20, 13}, {18.5, 17}, {15, 19.5}, {11, 20}, {7, 18.5}, {4.5, 15.5}});
        g.polyline({{4, 20}, {4.5, 15.5}, {9, 15.5}});
        break;
    case Glyph::network:
        g.circle({12, 12}, 8.5);
        // The line ends on the rim: centre 12 and radius 8.5 give 3.5 and 20.5.
        g.line({3.5, 12}, {20.5, 12});
        g.polyline({{12, 3.5}, {9, 8}, {9, 16}, {12, 20.5}});
        g.polyline({{12, 3.5}, {15, 8}, {15, 16}, {12, 20.5}});
        break;
    case Glyph::webhook:
        g.circle({6, 17}, 2.5);
        g.circle({18, 17}, 2.5);
        g.circle({12, 6}, 2.5);
        g.polyline({{10.5, 8.5}, {6.5, 14.5}});
        g.polyline({{13.5, 8.5}, {17.5, 14.5}});
        // Runs from rim to rim, not centre to centre: 6 + 2.5 = 8.5 and 18 - 2.5 = 15.5.
        g.line({8.5, 17}, {15.5, 17});
        break;
    // Reached by the glyphs that icon() forwards, should one be passed here.
    default:
        break;
    }
    return g;
}

}  // namespace

QIcon TelephonyIcons::icon(Glyph glyph, const QColor& color) {
    switch (glyph) {
    case Glyph::tag:
        return NavIcons::icon(QStringLiteral("tag_outlined"), color);
    case Glyph::search:
        return NavIcons::icon(QStringLiteral("search"), color);
    case Glyph::personAdd:
        return NavIcons::icon(QStringLiteral("person_add_outlined"), color);
    case Glyph::call:
        return NavIcons::icon(QStringLiteral("phone_outlined"), color);
    case Glyph::sms:
        return NavIcons::icon(QStringLiteral("sms_outlined"), color);
    case Glyph::add:
        return AppIcons::icon(AppIcons::Glyph::plus, color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::cloudOff:
        return AppIcons::icon(AppIcons::Glyph::cloudOff, color);
    case Glyph::checkCircle:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::errorCircle:
        return AppIcons::icon(AppIcons::Glyph::errorCircle, color);
    case Glyph::copy:
        return AppIcons::icon(AppIcons::Glyph::copy, color);
    default:
        // QIcon takes ownership of the engine, so nothing here deletes it.
        return QIcon(new StrokeIconEngine(drawn(glyph), color));
    }
}

}  // namespace zelmo
