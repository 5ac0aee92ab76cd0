/*
 * Builds an icon in one of two ways. The glyphs that drawn() knows are made of strokes here and
 * handed to a StrokeIconEngine; for the others drawn() returns nothing, and icon() maps them to a
 * glyph of AppIcons or AccountIcons.
 */
#include "features/users/presentation/widgets/user_icons.h"

#include "shared/widgets/account_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <optional>

namespace zelmo {
namespace {

using Glyph = UserIcons::Glyph;

// The handle starts 0.72 of the radius along both axes, about 1.02 radii from the centre, so it
// just touches the rim. For the search glyph (centre 10.5, radius 6) it runs from 14.82 to 19.8 on
// both axes.
void lens(IconGlyph& g, QPointF centre, qreal radius) {
    g.circle(centre, radius);
    g.line({centre.x() + radius * 0.72, centre.y() + radius * 0.72}, {centre.x() + radius * 1.55, centre.y() + radius * 1.55});
}

// All shapes share one coordinate scale: the bin, for example, spans 3.5 to 20.5 both ways.
std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::edit:
        g.polygon({{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}});
        g.line({13, 7.5}, {16.5, 11});
        return g;
    case Glyph::block:
        g.circle({12, 12}, 8.5);
        g.line({6, 18}, {18, 6});
        return g;
    case Glyph::more:
        g.dot({12, 5.5}, 1.8);
        g.dot({12, 12}, 1.8);
        g.dot({12, 18.5}, 1.8);
        return g;
    case Glyph::personAdd:
        g.person(9.5, 8, 3.5, 6.5, 20);
        g.line({19, 6}, {19, 12});
        g.line({16, 9}, {22, 9});
        return g;
    case Glyph::personSearch:
        g.person(8.5, 8, 3.5, 6, 20);
        lens(g, {17, 14}, 3);
        return g;
    case Glyph::link:
        // The two links overlap between x 11.5 and 12.5, which makes them read as joined.
        g.rect({2.5, 8.5, 10, 7}, 3.5);
        g.rect({11.5, 8.5, 10, 7}, 3.5);
        return g;
    case Glyph::sensor:
        g.dot({12, 13}, 2);
        g.waves({12, 13}, {5, 8.5});
        return g;
    case Glyph::tag:
        g.polygon({{3, 3.5}, {11.5, 3.5}, {20.5, 12.5}, {12.5, 20.5}, {3.5, 11.5}});
        g.dot({8, 8}, 1.5);
        return g;
    case Glyph::bin:
        g.line({3.5, 6.5}, {20.5, 6.5});
        g.polyline({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
        g.polygon({{5.5, 6.5}, {18.5, 6.5}, {17.5, 20.5}, {6.5, 20.5}});
        g.line({10, 10.5}, {10, 16.5});
        g.line({14, 10.5}, {14, 16.5});
        return g;
    case Glyph::search:
        lens(g, {10.5, 10.5}, 6);
        return g;
    // Tells icon() to look in the shared sets. A glyph with a case in neither switch ends as a
    // null QIcon, and the default labels keep the compiler from warning about it.
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon UserIcons::icon(Glyph glyph, const QColor& color) {
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        // QIcon takes ownership of the engine, so nothing here deletes it.
        return QIcon(new StrokeIconEngine(*own, color));
    }
    switch (glyph) {
    case Glyph::reactivate:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::group:
        return AppIcons::icon(AppIcons::Glyph::users, color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::headset:
        return AccountIcons::icon(AccountIcons::Glyph::headset, color);
    case Glyph::lockReset:
        return AccountIcons::icon(AccountIcons::Glyph::lockReset, color);
    default:
        return {};
    }
}

}  // namespace zelmo
