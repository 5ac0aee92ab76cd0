/*
 * Translates an account mark into a glyph name of the icon font and has MaterialIcons make the
 * icon in the given colour.
 */
#include "shared/widgets/account_icons.h"

#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {

QStringView glyphName(AccountIcons::Glyph glyph) {
    using Glyph = AccountIcons::Glyph;
    // There is no default case, so a compiler that checks enum switches can point out a mark
    // without a name.
    switch (glyph) {
    case Glyph::mail:
        return u"mail_outline";
    case Glyph::lock:
        return u"lock_outline";
    case Glyph::lockReset:
        return u"lock_reset";
    case Glyph::eye:
        return u"visibility";
    case Glyph::eyeOff:
        return u"visibility_off";
    case Glyph::headset:
        return u"headset_mic";
    case Glyph::clock:
        return u"schedule";
    case Glyph::power:
        return u"power_settings_new";
    }
    return {};
}

}  // namespace

QIcon AccountIcons::icon(Glyph glyph, const QColor& color) { return MaterialIcons::icon(glyphName(glyph), color); }

}  // namespace zelmo
