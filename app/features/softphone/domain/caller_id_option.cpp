/*
 * Reads a caller-ID number from its row; the id and number are required, the name may be missing.
 */
#include "features/softphone/domain/caller_id_option.h"

#include "core/data/row_reader.h"

namespace zelmo {

CallerIdOption CallerIdOption::fromRow(const Json& row) {
    const RowReader reader(row, QStringLiteral("phone_numbers"));
    return CallerIdOption{reader.requiredText("id"), reader.text("caller_id_name"), reader.requiredText("phone_number")};
}

}  // namespace zelmo
