#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// One imported lead list as the batch filter and the booking form offer it: its id and name.
struct LeadBatch {
    QString id;
    QString name;

    // Reads a row of "lead_batches" selected with LeadRepository::kBatchSelect; a null name reads as
    // "". Throws RowTypeError for a row without a text id or with any column (kept or not, embeds
    // included) of the wrong JSON type.
    static LeadBatch fromMap(const Json& row);

    bool operator==(const LeadBatch&) const = default;
};

}  // namespace zelmo
