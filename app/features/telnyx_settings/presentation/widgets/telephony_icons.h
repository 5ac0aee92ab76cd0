#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the telephony administration pages: the shared sets' where they have one, the
// few only these pages need drawn here.
class TelephonyIcons {
public:
    enum class Glyph {
        wallet,
        deleteBin,
        openInNew,
        key,
        keyOff,
        smsFailed,
        tag,
        search,
        personAdd,
        add,
        refresh,
        cloudOff,
        checkCircle,
        errorCircle,
        copy,
        call,
        sms,
        sync,
        network,
        webhook,
    };

    TelephonyIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
