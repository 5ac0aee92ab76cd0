#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The marks of the e-mail pages, as glyphs of the icon font.
class EmailIcons {
public:
    enum class Glyph {
        checkCircle,
        pauseCircle,
        warning,
        errorOutline,
        emptyCircle,  // an empty radio button: nothing there yet
        keyOff,       // a key struck through
        lockClosed,
        lockOpen,
        save,         // a diskette
        paperclip,
        file,
        close,
        outbox,       // a tray with an arrow leaving it
        server,       // the mail server's settings
        tag,
        refresh,
        send,
        plus,
    };

    EmailIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
