#pragma once

#include "features/attendance/domain/attendance_record.h"

#include "core/utils/export/workbook_writer.h"

#include <QDate>
#include <QString>

#include <vector>

namespace zelmo {

// The monitor's export: one header row and one row per session, in list order. Names and reasons
// are text cells whatever they start with; "Hours" is the stored number, blank while open.
class AttendanceWorkbook {
public:
    AttendanceWorkbook() = delete;

    static WorkbookWriter build(const std::vector<AttendanceRecord>& records);
    // "attendance-yyyy-MM-dd" of the local day.
    static QString fileName(const QDate& today);
};

}  // namespace zelmo
