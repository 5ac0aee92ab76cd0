/*
 * Turns daily call figures into CSV rows under a fixed header, and builds the export's name from a
 * date passed in.
 */
#include "features/reports/presentation/call_volume_csv.h"

#include "core/utils/formatters/fmt.h"

namespace zelmo {

CsvWriter CallVolumeCsv::of(const std::vector<DailyPoint>& points) {
    CsvWriter csv(CsvWriter::Options{.byteOrderMark = true});
    csv.addRow({QStringLiteral("Date"), QStringLiteral("Inbound"), QStringLiteral("Outbound"), QStringLiteral("Answered"),
                QStringLiteral("Total")});
    for (const DailyPoint& point : points) {
        // The cells keep the header's order, since position alone ties a figure to its column. An
        // empty list leaves just the header row.
        csv.addRow({Fmt::dateIso(point.day), QString::number(point.inbound), QString::number(point.outbound),
                    QString::number(point.answered), QString::number(point.total())});
    }
    return csv;
}

QString CallVolumeCsv::fileName(const QDate& today) {
    return QStringLiteral("call-volume-") + today.toString(Qt::ISODate);
}

}  // namespace zelmo
