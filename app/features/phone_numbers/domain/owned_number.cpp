/*
 * Builds an OwnedNumber from one database row, starting from the struct's defaults and overwriting
 * them column by column.
 */
#include "features/phone_numbers/domain/owned_number.h"

#include "core/data/row_reader.h"

namespace zelmo {

// Only the id and the phone number are required. Passing the field's own value to value_or() keeps
// each text default in the header alone: a row without "routing_type" stays "user".
OwnedNumber OwnedNumber::fromMap(const Json& map) {
    const RowReader row(map, QStringLiteral("phone_numbers"));
    OwnedNumber number;
    number.id = row.requiredText("id");
    number.phoneNumber = row.requiredText("phone_number");
    // Kept by the backend only, but typed all the same.
    for (const char* key : {"telnyx_number_id", "country_code", "connection_id", "messaging_profile_id"}) {
        row.text(key);
    }
    number.numberType = row.text("number_type").value_or(number.numberType);
    number.supportsVoice = row.boolean("supports_voice").value_or(true);
    number.supportsSms = row.boolean("supports_sms").value_or(true);
    number.supportsMms = row.boolean("supports_mms").value_or(false);
    number.callerIdName = row.text("caller_id_name");
    number.assignedUserId = row.text("assigned_user_id");
    number.assignedUserName = row.embeddedText("assigned", "full_name");
    number.routingType = row.text("routing_type").value_or(number.routingType);
    // Unlike AvailableNumber, the cost is read as a number here, because the table formats it as
    // money.
    number.monthlyCost = row.decimal("monthly_cost");
    number.status = row.text("status").value_or(number.status);
    return number;
}

}  // namespace zelmo
