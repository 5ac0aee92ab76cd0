/*
 * Supplies the icons of the SMS templates page and its dialog from two kinds of source. Three
 * shapes are drawn here as IconGlyphs and wrapped in a StrokeIconEngine that the QIcon then owns;
 * the others are requested from the shared icon sets by name or enumerator, with the same colour
 * passed on.
 */
#include "features/sms/presentation/sms_templates_icons.h"

#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = SmsTemplatesIcons::Glyph;

IconGlyph document() {
    IconGlyph g;
    g.polygon({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
    // Together with the slanted edge of the outline this closes the triangle of the folded corner.
    g.polyline({{14, 3}, {14, 8}, {19, 8}});
    g.line({9, 12.5}, {16, 12.5});
    g.line({9, 16.5}, {16, 16.5});
    return g;
}

IconGlyph calendarCheck() {
    IconGlyph g;
    g.rect({3.5, 5, 17, 16}, 2);
    g.line({3.5, 9.5}, {20.5, 9.5});
    g.line({8, 3}, {8, 6.5});
    g.line({16, 3}, {16, 6.5});
    g.polyline({{8.5, 15}, {11, 17.5}, {15.5, 13}});
    return g;
}

IconGlyph gavel() {
    IconGlyph g;
    // The head, tilted, and the handle running down to the right.
    g.polygon({{5.5, 8.5}, {10.5, 3.5}, {14.5, 7.5}, {9.5, 12.5}});
    // The handle starts at the middle of the head's lower right edge: halfway between (14.5, 7.5)
    // and (9.5, 12.5) is (12, 10).
    g.line({12, 10}, {19.5, 17.5});
    g.line({3, 21}, {13, 21});
    return g;
}

}  // namespace

QIcon SmsTemplatesIcons::icon(Glyph glyph, const QColor& color) {
    switch (glyph) {
    case Glyph::document:
        return QIcon(new StrokeIconEngine(document(), color));
    case Glyph::calendarCheck:
        return QIcon(new StrokeIconEngine(calendarCheck(), color));
    case Glyph::gavel:
        return QIcon(new StrokeIconEngine(gavel(), color));
    case Glyph::receipt:
        return NavIcons::icon(QStringLiteral("receipt_long_outlined"), color);
    case Glyph::warning:
        return AppIcons::icon(AppIcons::Glyph::warning, color);
    case Glyph::edit:
        return MaterialIcons::icon(u"edit", color);
    case Glyph::bin:
        return MaterialIcons::icon(u"delete", color);
    case Glyph::add:
        return MaterialIcons::icon(u"add", color);
    }
    // Reached just for a value outside the cases above; the caller then gets a null icon.
    return {};
}

}  // namespace zelmo
