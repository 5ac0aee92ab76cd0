#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

class LeadCallStatus;

// The line icons of the leads page, drawn in the style of the other icon sets; phone, search and
// status marks that other pages already draw come from their sets.
class LeadIcons {
public:
    enum class Glyph {
        upload,          // a sheet with an arrow going up
        eventAvailable,  // a calendar with a check
        eventRepeat,     // a calendar with a loop
        filter,
        phoneInTalk,
        inventory,       // a storage box
        alert,           // an exclamation mark in a circle
        note,            // a sheet with a folded corner
        search,
        expandMore,      // a small downward chevron
        // Outcomes of a lead.
        newLead,
        called,
        noAnswer,
        voicemail,
        callback,
        booked,
        doNotCall,
    };

    LeadIcons() = delete;

    // `filled` draws the solid form (a switched-on toggle, a note that holds text).
    static QIcon icon(Glyph glyph, const QColor& color = Qt::black, bool filled = false);
    // The outcome's mark in the outcome's colour.
    static QIcon outcome(const LeadCallStatus& status);
};

}  // namespace zelmo
