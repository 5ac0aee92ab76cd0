/*
 * Flattens a callback row and the contact nested in it into one record.
 */
#include "features/softphone/domain/due_callback.h"

#include "core/data/row_reader.h"

namespace zelmo {

DueCallback DueCallback::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("callbacks"));
    DueCallback callback{reader.requiredText("id"), reader.requiredTimestamp("scheduled_for"), reader.text("notes"), {}, {}, {}};
    // Without a contact the three fields stay the empty optionals set above, and the callback is
    // still returned.
    if (const auto contact = reader.object("contact")) {
        callback.contactId = contact->text("id");
        callback.contactName = contact->text("full_name");
        callback.contactPhone = contact->text("phone_primary");
    }
    return callback;
}

}  // namespace zelmo
