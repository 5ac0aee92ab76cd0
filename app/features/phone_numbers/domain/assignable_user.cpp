/*
 * Turns one "profiles" row into an AssignableUser: the id must be there, a missing name becomes ""
 * and a missing role "agent".
 */
#include "features/phone_numbers/domain/assignable_user.h"

#include "core/data/row_reader.h"

namespace zelmo {

AssignableUser AssignableUser::fromMap(const Json& map) {
    const RowReader row(map, QStringLiteral("profiles"));
    return AssignableUser{row.requiredText("id"), row.text("full_name").value_or(QString()),
                          row.text("role").value_or(QStringLiteral("agent"))};
}

}  // namespace zelmo
