#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the membership pages. Marks other pages already draw come from their sets, so
// one meaning looks the same everywhere.
class MembershipIcons {
public:
    enum class Glyph {
        card,        // a membership card
        verified,    // a badge with a check
        payments,    // banknotes
        receipt,
        people,
        clock,
        pause,       // two bars in a circle
        checklist,
        personAdd,
        add,
        bin,
        upload,      // an arrow rising out of a tray
        edit,        // a pencil
        approve,     // a check in a circle
        reject,      // a cross in a circle
    };

    MembershipIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
