#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The marks of the reports page, taken from the sets that already draw them so one meaning looks the
// same everywhere.
class ReportIcons {
public:
    enum class Glyph { chart, download, calendarNote, checkCircle, cancel, clock, people };

    ReportIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color);
};

}  // namespace zelmo
