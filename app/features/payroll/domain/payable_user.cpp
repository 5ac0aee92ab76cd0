/*
 * Reads one profiles row into a payable user: the id is required, while a missing name or role
 * becomes an empty string.
 */
#include "features/payroll/domain/payable_user.h"

#include "core/data/row_reader.h"

namespace zelmo {

PayableUser PayableUser::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("profiles"));
    return {reader.requiredText("id"), reader.text("full_name").value_or(QString()), reader.text("role").value_or(QString())};
}

}  // namespace zelmo
