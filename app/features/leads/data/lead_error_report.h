#pragma once

#include "core/utils/export/csv_writer.h"
#include "features/leads/domain/lead_import_result.h"

#include <QString>

namespace zelmo {

// The file that lists an import's rows that did not become leads: a header line, then each row's
// number and its reason (always quoted), in the result's order; CR LF between lines, none after the
// last, no byte-order mark.
class LeadErrorReport {
public:
    LeadErrorReport() = delete;

    static CsvWriter csv(const LeadImportResult& result);
    // "lead_import_errors_" and the first eight characters of the batch id, without an extension.
    static QString fileName(const LeadImportResult& result);
};

}  // namespace zelmo
