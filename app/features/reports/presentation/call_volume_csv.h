#pragma once

#include "core/utils/export/csv_writer.h"
#include "features/reports/domain/daily_point.h"

#include <QDate>

#include <vector>

namespace zelmo {

// The call-volume export: a header row, then one row per day (date, inbound, outbound, answered and
// total), in UTF-8 with a byte-order mark, named after the day it is made.
class CallVolumeCsv {
public:
    CallVolumeCsv() = delete;

    static CsvWriter of(const std::vector<DailyPoint>& points);
    // "call-volume-2026-03-07", without the extension.
    static QString fileName(const QDate& today);
};

}  // namespace zelmo
