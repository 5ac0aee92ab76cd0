/*
 * Turns a Glyph into a coloured icon in two steps: glyphName() gives the icon font's name for it,
 * and MaterialIcons makes the icon from that name. A new mark needs both an enumerator and a case
 * here.
 */
#include "features/softphone/presentation/widgets/softphone_icons.h"

#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {

// The two names can differ: collapse is drawn as expand_more, speaker as volume_up and notes as
// description. The views point into string literals, so they stay valid after the return.
QStringView glyphName(SoftphoneIcons::Glyph glyph) {
    using Glyph = SoftphoneIcons::Glyph;
    // Without a default case, a compiler that checks enum switches can warn about an enumerator
    // that has no name yet.
    switch (glyph) {
    case Glyph::tethering:
        return u"wifi_tethering";
    case Glyph::tetheringOff:
        return u"wifi_tethering_off";
    case Glyph::sync:
        return u"sync";
    case Glyph::errorOutline:
        return u"error_outline";
    case Glyph::callReceived:
        return u"call_received";
    case Glyph::callMade:
        return u"call_made";
    case Glyph::callEnd:
        return u"call_end";
    case Glyph::call:
        return u"call";
    case Glyph::ringing:
        return u"ring_volume";
    case Glyph::phoneInTalk:
        return u"phone_in_talk";
    case Glyph::timer:
        return u"timer";
    case Glyph::mic:
        return u"mic";
    case Glyph::micOff:
        return u"mic_off";
    case Glyph::pause:
        return u"pause";
    case Glyph::play:
        return u"play_arrow";
    case Glyph::noise:
        return u"noise_aware";
    case Glyph::dialpad:
        return u"dialpad";
    case Glyph::badge:
        return u"badge";
    case Glyph::headset:
        return u"headset_mic";
    case Glyph::backspace:
        return u"backspace";
    case Glyph::paste:
        return u"content_paste";
    case Glyph::close:
        return u"close";
    case Glyph::collapse:
        return u"expand_more";
    case Glyph::business:
        return u"business";
    case Glyph::person:
        return u"person";
    case Glyph::block:
        return u"block";
    case Glyph::eventRepeat:
        return u"event_repeat";
    case Glyph::speaker:
        return u"volume_up";
    case Glyph::addCall:
        return u"add_call";
    case Glyph::notes:
        return u"description";
    case Glyph::more:
        return u"more_vert";
    }
    // Each enumerator returns above, so only a value outside the enum gets here and yields a null
    // view.
    return {};
}

}  // namespace

QIcon SoftphoneIcons::icon(Glyph glyph, const QColor& color) { return MaterialIcons::icon(glyphName(glyph), color); }

}  // namespace zelmo
