#pragma once

#include "features/routing/domain/routing_type.h"

#include <QColor>
#include <QIcon>

#include <optional>

namespace zelmo {

// The line icons of the routing pages. Marks other pages already draw come from their sets, so one
// meaning looks the same everywhere.
class RoutingIcons {
public:
    enum class Glyph {
        dialpad,
        people,
        person,
        calendarOff,  // a calendar crossed out
        voicemail,
        forward,      // an arrow leaving to the right
        dash,
        edit,
        bin,
        add,
        refresh,
        clock,
        timer,        // a stopwatch
        globe,
        voice,        // a speaking head
        callSplit,
        close,
        arrowUp,
        arrowDown,
    };

    RoutingIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
    // The mark of a destination; a dash for none ("same as during hours").
    static QIcon destination(const std::optional<RoutingType>& type, const QColor& color);
};

}  // namespace zelmo
