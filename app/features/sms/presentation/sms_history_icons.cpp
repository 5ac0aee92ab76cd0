/*
 * Supplies the SMS history's icons in a requested colour, either by glyph or from a message
 * status. Arrows, check marks and the calendar are built here as line shapes and handed to the
 * stroke engine; the rest come from the shared icon sets.
 */
#include "features/sms/presentation/sms_history_icons.h"

#include "features/calls/presentation/widgets/call_record_icons.h"
#include "features/sms/domain/sms_status.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/shell/nav_icons.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {
namespace {

using Glyph = SmsHistoryIcons::Glyph;

// QIcon takes ownership of the engine, so the bare new is not a leak.
QIcon drawn(const IconGlyph& glyph, const QColor& color) { return QIcon(new StrokeIconEngine(glyph, color)); }

// The middle point of the polyline is the end of the shaft, (6, 18) or (18, 6), so the head sits
// exactly on the tip.
IconGlyph arrow(bool inbound) {
    IconGlyph g;
    if (inbound) {
        g.line({19, 5}, {6, 18});
        g.polyline({{6, 9}, {6, 18}, {15, 18}});
    } else {
        g.line({5, 19}, {18, 6});
        g.polyline({{9, 6}, {18, 6}, {18, 15}});
    }
    return g;
}

IconGlyph checks(int count) {
    IconGlyph g;
    if (count == 1) {
        g.polyline({{4.5, 12.5}, {9.5, 17.5}, {19.5, 7}});
    } else {
        // The first check is the single one moved 3 to the left, and the second has its long
        // stroke 6 further right. The second starts at (11.5, 16.5), so its short arm is only a
        // stub and does not cross the first.
        g.polyline({{1.5, 12.5}, {6.5, 17.5}, {16.5, 7}});
        g.polyline({{11.5, 16.5}, {12.5, 17.5}, {22.5, 7}});
    }
    return g;
}

// The frame spans x from 3.5 to 3.5 + 17 = 20.5, which is why the header line ends there; change
// them together.
IconGlyph calendar() {
    IconGlyph g;
    g.rect({3.5, 5, 17, 16}, 2);
    g.line({3.5, 9.5}, {20.5, 9.5});
    g.line({8, 3}, {8, 6.5});
    g.line({16, 3}, {16, 6.5});
    g.dot({8.5, 14}, 1.3);
    return g;
}

}  // namespace

QIcon SmsHistoryIcons::icon(Glyph glyph, const QColor& color) {
    switch (glyph) {
    case Glyph::inbound:
        return drawn(arrow(true), color);
    case Glyph::outbound:
        return drawn(arrow(false), color);
    case Glyph::message:
        return AppIcons::icon(AppIcons::Glyph::message, color);
    case Glyph::doubleCheck:
        return drawn(checks(2), color);
    case Glyph::errorOutline:
        return CallRecordIcons::named(QStringLiteral("error_outline"), color);
    case Glyph::payment:
        return NavIcons::icon(QStringLiteral("payments_outlined"), color);
    case Glyph::refresh:
        return AppIcons::icon(AppIcons::Glyph::refresh, color);
    case Glyph::search:
        return CallRecordIcons::icon(CallRecordIcons::Glyph::search, color);
    case Glyph::bin:
        return MaterialIcons::icon(u"delete", color);
    case Glyph::retry:
        return MaterialIcons::icon(u"refresh", color);
    case Glyph::cancel:
        return MaterialIcons::icon(u"cancel", color);
    }
    return {};
}

// Chooses by the status's icon name, not by its enum value, so a renamed icon would miss its case
// here and fall through to the call records' set.
QIcon SmsHistoryIcons::status(const SmsStatus& status) {
    const QColor color = status.color();
    const QString name = status.icon();
    if (name == QLatin1String("done")) {
        return drawn(checks(1), color);
    }
    if (name == QLatin1String("done_all")) {
        return drawn(checks(2), color);
    }
    if (name == QLatin1String("event")) {
        return drawn(calendar(), color);
    }
    if (name == QLatin1String("send")) {
        return MaterialIcons::icon(u"send", color);
    }
    // "schedule", "error_outline" and "block" are drawn by the call records' set.
    return CallRecordIcons::named(name, color);
}

}  // namespace zelmo
