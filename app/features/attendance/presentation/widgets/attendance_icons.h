#pragma once

#include "features/attendance/domain/attendance_status.h"

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the attendance pages.
class AttendanceIcons {
public:
    enum class Glyph { logIn, logOut, download, dateRange, editCalendar, history, running, done, timer };

    AttendanceIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color);
    // A status's own icon in its colour.
    static QIcon status(AttendanceStatus status);
};

}  // namespace zelmo
