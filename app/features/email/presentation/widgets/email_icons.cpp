/*
 * Turns the email pages' own glyph names into icons of the shared icon font. icon() looks up the
 * font's name for the glyph and leaves the drawing and colouring to MaterialIcons.
 */
#include "features/email/presentation/widgets/email_icons.h"

#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {

// The names must match those MaterialIcons knows. A new enumerator needs its own case here, since
// a value without one falls through to the empty name at the end.
QStringView glyphName(EmailIcons::Glyph glyph) {
    using Glyph = EmailIcons::Glyph;
    switch (glyph) {
    case Glyph::checkCircle:
        return u"check_circle";
    case Glyph::pauseCircle:
        return u"pause_circle_outline";
    case Glyph::warning:
        return u"warning";
    case Glyph::errorOutline:
        return u"error_outline";
    case Glyph::emptyCircle:
        return u"radio_button_unchecked";
    case Glyph::keyOff:
        return u"key_off";
    case Glyph::lockClosed:
        return u"lock";
    case Glyph::lockOpen:
        return u"lock_open";
    case Glyph::save:
        return u"save";
    case Glyph::paperclip:
        return u"attach_file";
    case Glyph::file:
        return u"insert_drive_file";
    case Glyph::close:
        return u"close";
    case Glyph::outbox:
        return u"outbox";
    case Glyph::server:
        return u"dns";
    case Glyph::tag:
        return u"tag";
    case Glyph::refresh:
        return u"refresh";
    case Glyph::send:
        return u"send";
    case Glyph::plus:
        return u"add";
    }
    return {};
}

}  // namespace

QIcon EmailIcons::icon(Glyph glyph, const QColor& color) { return MaterialIcons::icon(glyphName(glyph), color); }

}  // namespace zelmo
