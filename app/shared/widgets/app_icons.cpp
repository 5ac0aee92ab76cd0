/*
 * Turns a mark's meaning into a glyph name of the icon font and has MaterialIcons make the icon in
 * the given colour, so that callers never spell font names.
 */
#include "shared/widgets/app_icons.h"

#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {

QStringView glyphName(AppIcons::Glyph glyph) {
    using Glyph = AppIcons::Glyph;
    // Without a default case, a compiler that checks enum switches can point out a new mark that
    // has no name yet.
    switch (glyph) {
    case Glyph::checkCircle:
        return u"check_circle";
    case Glyph::errorCircle:
        return u"error_outline";
    case Glyph::warning:
        return u"warning";
    case Glyph::info:
        return u"info";
    case Glyph::cloudOff:
        return u"cloud_off";
    case Glyph::refresh:
        return u"refresh";
    case Glyph::plus:
        return u"add";
    case Glyph::phone:
        return u"phone";
    case Glyph::message:
        return u"message";
    case Glyph::history:
        return u"history";
    case Glyph::copy:
        return u"content_copy";
    case Glyph::users:
        return u"group";
    case Glyph::calendar:
        return u"calendar_today";
    case Glyph::trendUp:
        return u"trending_up";
    case Glyph::inbox:
        return u"inbox";
    }
    // Reached only with a value outside the enumeration; the empty name then goes on to
    // MaterialIcons.
    return {};
}

}  // namespace

QIcon AppIcons::icon(Glyph glyph, const QColor& color) { return MaterialIcons::icon(glyphName(glyph), color); }

}  // namespace zelmo
