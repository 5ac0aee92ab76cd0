/*
 * Turns a kind of action or one of the page's own marks into a coloured QIcon. The two icon()
 * overloads first look for a match in the icon sets of other features and hand the rest to a
 * drawn() overload, which builds an IconGlyph from strokes for a StrokeIconEngine to paint. A new
 * enum value needs a case in icon() if it borrows an icon, or in drawn() if it has a shape of its
 * own.
 */
#include "features/audit/presentation/audit_icons.h"

#include "features/booking/presentation/widgets/booking_icons.h"
#include "features/email/presentation/widgets/email_icons.h"
#include "features/softphone/presentation/widgets/softphone_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Mark = AuditEntry::Mark;

// A shopping cart, with a plus or a minus above its basket.
IconGlyph cart(bool adding) {
    IconGlyph g;
    g.polyline({{2.5, 4}, {5, 4}, {7.5, 15}, {18, 15}, {20.5, 7.5}, {15.5, 7.5}});
    g.dot({9, 19}, 1.5);
    g.dot({16.5, 19}, 1.5);
    // This bar is the minus. The upright at x = 11 crosses its middle (8.5 to 13.5) and turns it
    // into a plus.
    g.line({8.5, 7.5}, {13.5, 7.5});
    if (adding) {
        g.line({11, 5}, {11, 10});
    }
    return g;
}

// Marks that icon() borrows from other sets have no shape here and would come out as the default
// bolt.
IconGlyph drawn(Mark mark) {
    IconGlyph g;
    switch (mark) {
    case Mark::whisper:
        g.person(9, 8, 3.5, 6.5, 20.5);
        g.waves({15.5, 8}, {3.5, 6.5});
        return g;
    case Mark::buy:
        return cart(true);
    case Mark::release:
        return cart(false);
    case Mark::campaign:
        g.polygon({{3, 9.5}, {8, 9.5}, {15, 5}, {15, 19}, {8, 14.5}, {3, 14.5}});
        g.polyline({{6, 14.5}, {7.5, 20}, {10, 20}, {9, 15.5}});
        g.line({18, 12}, {21.5, 12});
        g.line({18, 8}, {20.5, 6});
        g.line({18, 16}, {20.5, 18});
        return g;
    // The calendar's outline stops at (18, 11) and (12, 20), leaving the lower right corner open
    // for the pencil.
    case Mark::correction:
        g.polyline({{12, 20}, {4, 20}, {4, 6}, {18, 6}, {18, 11}});
        g.line({4, 10}, {18, 10});
        g.line({8, 3.5}, {8, 7.5});
        g.line({14, 3.5}, {14, 7.5});
        g.polygon({{14, 21}, {14, 18.5}, {19.5, 13}, {22, 15.5}, {16.5, 21}});
        return g;
    case Mark::create:
        g.circle({12, 12}, 9);
        g.line({12, 7.5}, {12, 16.5});
        g.line({7.5, 12}, {16.5, 12});
        return g;
    // Draws Mark::other, and also stands in for a mark that has no case of its own.
    default:
        g.polygon({{13.5, 2.5}, {5, 13.5}, {11.5, 13.5}, {10.5, 21.5}, {19, 10.5}, {12.5, 10.5}});
        return g;
    }
}

// Has strokes for priority alone; another glyph gives an empty drawing, so icon() must resolve it
// before reaching here.
IconGlyph drawn(AuditIcons::Glyph glyph) {
    IconGlyph g;
    if (glyph == AuditIcons::Glyph::priority) {
        g.circle({12, 12}, 9);
        g.line({12, 7}, {12, 13});
        g.dot({12, 16.5});
    }
    return g;
}

}  // namespace

QIcon AuditIcons::icon(Mark mark, const QColor& color) {
    using Softphone = SoftphoneIcons::Glyph;
    switch (mark) {
    case Mark::listen:
        return SoftphoneIcons::icon(Softphone::headset, color);
    case Mark::hangUp:
        return SoftphoneIcons::icon(Softphone::callEnd, color);
    case Mark::mailOut:
        return EmailIcons::icon(EmailIcons::Glyph::outbox, color);
    case Mark::remove:
        return BookingIcons::icon(BookingIcons::Glyph::bin, color);
    case Mark::edit:
        return BookingIcons::icon(BookingIcons::Glyph::edit, color);
    default:
        // QIcon takes ownership of the engine, so nothing here deletes it.
        return QIcon(new StrokeIconEngine(drawn(mark), color));
    }
}

// Glyph::priority is the one value that falls through to the drawn shape.
QIcon AuditIcons::icon(Glyph glyph, const QColor& color) {
    switch (glyph) {
    case Glyph::receipt:
        return NavIcons::icon(QStringLiteral("receipt_long"), color);
    case Glyph::search:
        return NavIcons::icon(QStringLiteral("search"), color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    default:
        return QIcon(new StrokeIconEngine(drawn(glyph), color));
    }
}

}  // namespace zelmo
