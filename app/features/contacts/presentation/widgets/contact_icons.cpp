/*
 * Gives the contacts feature one set of icons, whatever their source. Most glyphs are passed on to
 * the icon sets of the navigation, softphone, call records and shared widgets; the rest are drawn
 * here from strokes. Callers may ask by glyph through icon, or by a text name through named, which
 * ends in icon as well.
 */
#include "features/contacts/presentation/widgets/contact_icons.h"

#include "features/calls/presentation/widgets/call_record_icons.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = ContactIcons::Glyph;

// Draws the four glyphs that the other sets do not supply to icon(). A glyph without a case gives
// an empty drawing, so a new one needs a case either here or in icon().
IconGlyph drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::filterOff:
        g.polygon({{4, 5}, {20, 5}, {14, 12.5}, {14, 19}, {10, 21}, {10, 12.5}});
        // The same diagonal, from 3, 3 to 21, 21, strikes out both "off" glyphs.
        g.line({3, 3}, {21, 21});
        break;
    case Glyph::unsubscribe:
        g.rect({3, 5, 15, 12}, 2);
        // The flap's tip at 10.5 is the middle of the envelope, which spans 3 to 18.
        g.polyline({{3.5, 6}, {10.5, 11.5}, {17.5, 6}});
        g.line({16, 19.5}, {22, 19.5});
        break;
    case Glyph::stickyNote:
        // The outline cuts the corner from 20, 14 to 14, 20, and the polyline through 14, 14
        // completes the folded corner, 6 units on each side.
        g.polygon({{4, 4}, {20, 4}, {20, 14}, {14, 20}, {4, 20}});
        g.polyline({{20, 14}, {14, 14}, {14, 20}});
        g.line({8, 9}, {16, 9});
        break;
    case Glyph::personOff:
        g.person(12, 7.5, 3.6, 7, 20);
        g.line({3, 3}, {21, 21});
        break;
    default:
        break;
    }
    return g;
}

}  // namespace

// Names are compared exactly, including case. Any other name, an empty one too, falls back to the
// sticky note, so an unknown name still gets an icon.
QIcon ContactIcons::named(const QString& name, const QColor& color) {
    if (name == QLatin1String("call_received")) {
        return icon(Glyph::callReceived, color);
    }
    if (name == QLatin1String("call_made")) {
        return icon(Glyph::callMade, color);
    }
    if (name == QLatin1String("forum")) {
        return icon(Glyph::conversation, color);
    }
    return icon(Glyph::stickyNote, color);
}

QIcon ContactIcons::icon(Glyph glyph, const QColor& color) {
    switch (glyph) {
    case Glyph::personAdd:
        return NavIcons::icon(QStringLiteral("person_add_outlined"), color);
    case Glyph::contacts:
        return NavIcons::icon(QStringLiteral("contacts_outlined"), color);
    case Glyph::search:
        return NavIcons::icon(QStringLiteral("search"), color);
    case Glyph::conversation:
        return NavIcons::icon(QStringLiteral("forum_outlined"), color);
    case Glyph::badge:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::badge, color);
    case Glyph::business:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::business, color);
    case Glyph::block:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::block, color);
    case Glyph::close:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::close, color);
    case Glyph::callReceived:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::callReceived, color);
    case Glyph::callMade:
        return SoftphoneIcons::icon(SoftphoneIcons::Glyph::callMade, color);
    case Glyph::edit:
        return CallRecordIcons::icon(CallRecordIcons::Glyph::edit, color);
    case Glyph::add:
        return AppIcons::icon(AppIcons::Glyph::plus, color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::checkCircle:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::errorCircle:
        return AppIcons::icon(AppIcons::Glyph::errorCircle, color);
    default:
        // Reached by the glyphs not forwarded above. The QIcon takes ownership of the engine, so
        // it is not deleted here.
        return QIcon(new StrokeIconEngine(drawn(glyph), color));
    }
}

}  // namespace zelmo
