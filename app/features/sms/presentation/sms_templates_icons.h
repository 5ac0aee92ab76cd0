#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the SMS templates page and its dialog. Marks other pages already draw (pencil,
// bin, plus, warning) come from their sets, so one meaning looks the same everywhere.
class SmsTemplatesIcons {
public:
    enum class Glyph {
        document,       // a sheet with lines: a template
        calendarCheck,  // a booking category's confirmation text
        receipt,        // billing
        gavel,          // a legal requirement
        warning,
        edit,
        bin,
        add,
    };

    SmsTemplatesIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
