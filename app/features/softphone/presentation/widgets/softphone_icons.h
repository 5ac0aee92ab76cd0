#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The marks of the softphone's panels and the calling page (status, call controls, keypad, caller
// details, wrap-up), as glyphs of the icon font.
class SoftphoneIcons {
public:
    enum class Glyph {
        tethering,     // ready: a signal with waves
        tetheringOff,  // not connected
        sync,          // in progress
        errorOutline,
        callReceived,
        callMade,
        callEnd,
        call,
        ringing,       // a handset with waves
        phoneInTalk,
        timer,
        mic,
        micOff,
        pause,
        play,
        noise,
        dialpad,
        badge,
        headset,
        backspace,
        paste,
        close,
        collapse,
        business,
        person,
        block,        // a crossed circle: refused
        eventRepeat,  // a calendar with a loop: schedule again
        speaker,      // a loudspeaker with waves
        addCall,      // a handset with a plus
        notes,        // a sheet with lines
        more,         // three dots in a column
    };

    SoftphoneIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
