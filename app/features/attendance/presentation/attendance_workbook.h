#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"

#include "core/utils/export/workbook_writer.h"

#include <QDate>
#include <QString>

#include <vector>

namespace zelmo {

// The monitor's export: one header row and one row per session, in list order. Names and reasons
// are text cells whatever they start with. Times are on the company's attendance clock, which their
// headings name; the hours are the stored decimal that payroll counts, blank while open, and their
// heading says so, since the pages show time worked as h:mm.
class AttendanceWorkbook {
public:
    AttendanceWorkbook() = delete;

    static WorkbookWriter build(const std::vector<AttendanceRecord>& records, const AttendanceRules& rules);
    // "attendance-yyyy-MM-dd" of the business day.
    static QString fileName(const QDate& today);
};

}  // namespace zelmo
