#pragma once

#include "core/utils/spreadsheet/sheet_data.h"
#include "features/leads/presentation/lead_import_mapping.h"
#include "features/leads/presentation/lead_import_phones.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// A lead list as picked: its file name, its table, the mapping guessed from its headers and the
// check of the guessed phone column. Immutable once loaded and shared with worker threads.
struct LeadImportSheet {
    // Larger files are refused before anything is read; longer sheets once read.
    static constexpr qint64 kMaxBytes = qint64(100) * 1024 * 1024;
    static constexpr qsizetype kMaxRows = 200'000;

    QString fileName;
    std::shared_ptr<const SheetData> data;
    LeadImportMapping guessed;
    std::shared_ptr<const LeadImportPhones> phones;  // of the guessed phone column

    // Reads the file at `path` on worker threads; none for an empty file. Throws AppFailure: the size
    // and row limits' texts, the spreadsheet reader's failures, or "That file could not be opened."
    static QCoro::Task<std::optional<LeadImportSheet>> load(QString path);

    // The file name without its last extension ("tam.july.xlsx" gives "tam.july"), as a batch name.
    static QString batchNameOf(const QString& fileName);
};

}  // namespace zelmo
