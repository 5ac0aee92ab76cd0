#include "features/email/presentation/widgets/email_icons.h"

#include "features/calls/presentation/widgets/call_record_icons.h"
#include "shared/widgets/account_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <optional>

namespace zelmo {
namespace {

using Glyph = EmailIcons::Glyph;

std::optional<IconGlyph> drawn(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::emptyCircle:
        g.circle({12, 12}, 8.5);
        return g;
    case Glyph::keyOff:
        g.circle({7.5, 14.5}, 4);
        g.polyline({{10.5, 11.5}, {19, 3}});
        g.polyline({{16, 6}, {18.5, 8.5}});
        g.polyline({{13.5, 8.5}, {15.5, 10.5}});
        g.line({3, 3}, {21, 21});
        return g;
    case Glyph::save:
        g.polygon({{4, 4}, {16.5, 4}, {20, 7.5}, {20, 20}, {4, 20}});
        g.polyline({{8, 4}, {8, 8.5}, {15, 8.5}, {15, 4}});
        g.rect({7.5, 13, 9, 7}, 1);
        return g;
    case Glyph::paperclip:
        g.details.moveTo(16.5, 7);
        g.details.lineTo(8.8, 14.7);
        g.details.cubicTo(7.6, 15.9, 9.4, 17.7, 10.6, 16.5);
        g.details.lineTo(18.2, 8.9);
        g.details.cubicTo(20.6, 6.5, 17, 2.9, 14.6, 5.3);
        g.details.lineTo(6.2, 13.7);
        g.details.cubicTo(2.6, 17.3, 8, 22.7, 11.6, 19.1);
        g.details.lineTo(19, 11.7);
        return g;
    case Glyph::file:
        g.polygon({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
        g.polyline({{14, 3}, {14, 8}, {19, 8}});
        g.line({9, 13}, {16, 13});
        g.line({9, 17}, {16, 17});
        return g;
    case Glyph::outbox:
        g.polygon({{3, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {21, 13}, {21, 20}, {3, 20}});
        g.line({12, 3.5}, {12, 12});
        g.polyline({{8.5, 7}, {12, 3.5}, {15.5, 7}});
        return g;
    default:
        return std::nullopt;
    }
}

}  // namespace

QIcon EmailIcons::icon(Glyph glyph, const QColor& color) {
    if (std::optional<IconGlyph> own = drawn(glyph)) {
        return QIcon(new StrokeIconEngine(*own, color));
    }
    using Record = CallRecordIcons::Glyph;
    switch (glyph) {
    case Glyph::checkCircle:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::pauseCircle:
        return CallRecordIcons::icon(Record::pauseCircle, color);
    case Glyph::warning:
        return AppIcons::icon(AppIcons::Glyph::warning, color);
    case Glyph::errorOutline:
        return AppIcons::icon(AppIcons::Glyph::errorCircle, color);
    case Glyph::lockClosed:
        return AccountIcons::icon(AccountIcons::Glyph::lock, color);
    case Glyph::lockOpen:
        return MaterialIcons::icon(u"lock_open", color);
    case Glyph::close:
        return CallRecordIcons::icon(Record::close, color);
    case Glyph::server:
        return NavIcons::icon(QStringLiteral("settings_input_antenna"), color);
    case Glyph::tag:
        return MaterialIcons::icon(u"sell", color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::send:
        return MaterialIcons::icon(u"send", color);
    case Glyph::plus:
        return AppIcons::icon(AppIcons::Glyph::plus, color);
    default:
        return {};
    }
}

}  // namespace zelmo
