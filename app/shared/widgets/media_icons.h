#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of audio players and of the screens that list recorded audio, drawn in the style of
// the other icon sets.
class MediaIcons {
public:
    enum class Glyph {
        replay,     // a circular arrow turning back
        replay10,   // the same with "10": ten seconds back
        forward10,  // mirrored: ten seconds ahead
        hourglass,  // waiting for the media
        shield,     // kept privately
        callback,   // a handset with a returning arrow
        arrowBack,  // back to the list
    };

    MediaIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
