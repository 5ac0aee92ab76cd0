/*
 * Lists an import's errors as CSV and names the file after its batch; rows counted as duplicates
 * or dnc are not in errors, so they are left out.
 */
#include "features/leads/data/lead_error_report.h"

namespace zelmo {

CsvWriter LeadErrorReport::csv(const LeadImportResult& result) {
    CsvWriter csv;
    csv.addRow({QStringLiteral("Spreadsheet row"), QStringLiteral("Reason")});
    for (const auto& error : result.errors) {
        csv.addRow({QString::number(error.row), error.reason}, {1});
    }
    return csv;
}

QString LeadErrorReport::fileName(const LeadImportResult& result) {
    return QStringLiteral("lead_import_errors_") + result.batchId.left(8);
}

}  // namespace zelmo
