#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

class SmsStatus;

// The line icons of the SMS history: the direction arrows, the tiles' marks and the message
// states by the names their enumeration gives them. Marks other pages already draw come from their
// sets, so one meaning looks the same everywhere.
class SmsHistoryIcons {
public:
    enum class Glyph {
        inbound,   // an arrow coming in, down and to the left
        outbound,  // an arrow going out, up and to the right
        message,
        doubleCheck,
        errorOutline,
        payment,
        refresh,
        search,
        bin,
        retry,
        cancel,
    };

    SmsHistoryIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
    // The state's mark in its own colour.
    static QIcon status(const SmsStatus& status);
};

}  // namespace zelmo
