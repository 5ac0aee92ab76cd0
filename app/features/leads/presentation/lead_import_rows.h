#pragma once

#include "core/utils/spreadsheet/sheet_data.h"
#include "features/leads/domain/lead_import_row.h"
#include "features/leads/presentation/lead_import_mapping.h"
#include "features/leads/presentation/lead_import_phones.h"

#include <QCoroTask>

#include <memory>
#include <vector>

namespace zelmo {

// The rows an import sends: one per sheet row, rows without a usable phone included (the import
// reports them), each with its mapped fields and its extra columns.
class LeadImportRows {
public:
    LeadImportRows() = delete;

    // Built on worker threads. `phones`, when it is the check of the mapped phone column, gives
    // each row's E.164 form so that it is not worked out twice.
    static QCoro::Task<std::vector<LeadImportRow>> build(std::shared_ptr<const SheetData> sheet, LeadImportMapping mapping,
                                                         std::shared_ptr<const LeadImportPhones> phones);
    // One row, on the calling thread; `names` as LeadImportMapping::extraNames gives them.
    static LeadImportRow rowOf(const QStringList& cells, const LeadImportMapping& mapping,
                               const QList<std::pair<int, QString>>& names);
};

}  // namespace zelmo
