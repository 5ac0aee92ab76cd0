/*
 * Turns the marks of the call pages into icons: each enumerator is mapped to a glyph name of the
 * icon font, which MaterialIcons then draws in the requested colour.
 */
#include "features/calls/presentation/widgets/call_record_icons.h"

#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {

// The font's name can differ from the enumerator, as with phoneOff, which gives "phone_disabled".
// The views point at string literals, which last for the whole program, so the caller has nothing
// to keep alive.
QStringView glyphName(CallRecordIcons::Glyph glyph) {
    using Glyph = CallRecordIcons::Glyph;
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a new glyph without a name.
    switch (glyph) {
    case Glyph::callReceived:
        return u"call_received";
    case Glyph::callMade:
        return u"call_made";
    case Glyph::callEnd:
        return u"call_end";
    case Glyph::phoneOff:
        return u"phone_disabled";
    case Glyph::phoneInTalk:
        return u"phone_in_talk";
    case Glyph::ringing:
        return u"ring_volume";
    case Glyph::sparkle:
        return u"auto_awesome";
    case Glyph::play:
        return u"play_arrow";
    case Glyph::hourglass:
        return u"hourglass_empty";
    case Glyph::timer:
        return u"timer";
    case Glyph::person:
        return u"person";
    case Glyph::flag:
        return u"flag";
    case Glyph::tag:
        return u"tag";
    case Glyph::mood:
        return u"mood";
    case Glyph::priority:
        return u"priority_high";
    case Glyph::callback:
        return u"phone_callback";
    case Glyph::task:
        return u"task";
    case Glyph::verified:
        return u"verified";
    case Glyph::edit:
        return u"edit";
    case Glyph::close:
        return u"close";
    case Glyph::search:
        return u"search";
    case Glyph::copy:
        return u"content_copy";
    case Glyph::pauseCircle:
        return u"pause_circle_outline";
    case Glyph::phoneForwarded:
        return u"phone_forwarded";
    case Glyph::phoneMissed:
        return u"phone_missed";
    case Glyph::cancelCircle:
        return u"highlight_off";
    }
    // Reached only by a value that is no enumerator, such as a cast integer; the name is then
    // empty.
    return {};
}

}  // namespace

QIcon CallRecordIcons::icon(Glyph glyph, const QColor& color) { return MaterialIcons::icon(glyphName(glyph), color); }

}  // namespace zelmo
