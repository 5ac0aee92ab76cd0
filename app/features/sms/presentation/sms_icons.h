#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zelmo {

// The line icons of the messaging pages, drawn in the style of the other icon sets.
class SmsIcons {
public:
    enum class Glyph {
        send,          // a paper plane
        scheduleSend,  // a paper plane with a small clock
        schedule,      // a clock
        event,         // a calendar page
        done,          // one check
        doneAll,       // two checks
        errorOutline,  // "!" in a circle
        block,         // a circle with a bar: opted out, rejected
        document,      // a page with lines: templates
        forum,         // two speech bubbles
        sms,           // a speech bubble with dots
        chatBubble,    // a plain speech bubble
        newComment,    // a speech bubble with a plus
        bin,           // delete
        back,          // an arrow to the left
        search,
        close,
    };

    SmsIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
    // A message status's icon by its Material Icons name ("done_all"); unknown names get a circle.
    static QIcon named(const QString& name, const QColor& color = Qt::black);
};

}  // namespace zelmo
