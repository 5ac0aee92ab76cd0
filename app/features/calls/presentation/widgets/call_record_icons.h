#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The marks of the call records pages and the call analysis (history, live board, analysis dialog),
// as glyphs of the icon font.
class CallRecordIcons {
public:
    enum class Glyph {
        callReceived,  // an incoming arrow
        callMade,      // an outgoing arrow
        callEnd,       // hang up
        phoneOff,      // a crossed-out handset: nothing live
        phoneInTalk,
        ringing,
        sparkle,       // the analysis assistant
        play,
        hourglass,     // waiting for a file
        timer,
        person,
        flag,          // outcome
        tag,           // disposition
        mood,          // sentiment
        priority,      // an exclamation mark
        callback,      // a handset with a return arrow
        task,          // action item
        verified,      // a rosette with a check
        edit,          // a pencil
        close,
        search,
        copy,
        pauseCircle,     // on hold
        phoneForwarded,  // transferring
        phoneMissed,
        cancelCircle,    // a cross in a circle outline
    };

    CallRecordIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
