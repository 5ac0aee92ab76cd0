/*
 * Maps the page's glyphs to icons of the navigation, lead import, booking and general sets,
 * passing the caller's colour through.
 */
#include "features/reports/presentation/report_icons.h"

#include "features/booking/presentation/widgets/booking_icons.h"
#include "features/leads/presentation/lead_import_icons.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/shell/nav_icons.h"

namespace zelmo {

QIcon ReportIcons::icon(Glyph glyph, const QColor& color) {
    // Without a default label, a compiler that checks enum switches can warn when a new glyph has
    // no case.
    switch (glyph) {
    case Glyph::chart:
        return NavIcons::icon(QStringLiteral("insights"), color);
    case Glyph::download:
        return LeadImportIcons::download(color);
    case Glyph::calendarNote:
        return NavIcons::icon(QStringLiteral("event_note"), color);
    case Glyph::checkCircle:
        return AppIcons::icon(AppIcons::Glyph::checkCircle, color);
    case Glyph::cancel:
        return BookingIcons::icon(BookingIcons::Glyph::rejected, color);
    case Glyph::clock:
        return BookingIcons::icon(BookingIcons::Glyph::notSent, color);
    case Glyph::people:
        return NavIcons::icon(QStringLiteral("group"), color);
    }
    // Reached just by a value outside the enumeration, which gets a null icon.
    return {};
}

}  // namespace zelmo
