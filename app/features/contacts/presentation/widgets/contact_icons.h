#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the contacts pages, drawn in the style of the other icon sets; most come from
// the shared sets, the few only contacts need are drawn here.
class ContactIcons {
public:
    enum class Glyph {
        personAdd,
        contacts,
        search,
        filterOff,    // a funnel struck through
        badge,        // an identity card
        edit,         // a pencil
        close,
        business,     // a building
        unsubscribe,  // an envelope with a minus
        block,        // a crossed circle
        callReceived,
        callMade,
        conversation,  // two speech bubbles
        stickyNote,
        personOff,    // a person struck through
        add,
        refresh,
        checkCircle,
        errorCircle,
    };

    ContactIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
    // The icon a timeline item names by its Material Icons name ("call_received", "forum",
    // "sticky_note_2"); an unknown name gives the note's.
    static QIcon named(const QString& name, const QColor& color = Qt::black);
};

}  // namespace zelmo
