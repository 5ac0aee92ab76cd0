#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of user administration. Marks other pages already draw come from their sets, so
// one meaning looks the same everywhere.
class UserIcons {
public:
    enum class Glyph {
        edit,          // a pencil
        block,         // a circle struck through
        reactivate,    // a check in a circle
        more,          // three dots, one above the other
        personAdd,
        personSearch,
        link,
        sensor,        // a dot sending waves
        tag,
        group,
        headset,
        refresh,
        lockReset,
        bin,
        search,
    };

    UserIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
