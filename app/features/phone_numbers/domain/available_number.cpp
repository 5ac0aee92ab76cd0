/*
 * Turns one search result into an AvailableNumber, requiring only the phone number and keeping the
 * monthly cost as text.
 */
#include "features/phone_numbers/domain/available_number.h"

#include "core/data/row_reader.h"

namespace zelmo {

AvailableNumber AvailableNumber::fromMap(const Json& map) {
    const RowReader row(map, QStringLiteral("available_number"));
    AvailableNumber number;
    number.phoneNumber = row.requiredText("phone_number");
    number.region = row.text("region");
    number.supportsVoice = row.boolean("supports_voice").value_or(true);
    number.supportsSms = row.boolean("supports_sms").value_or(true);
    number.supportsMms = row.boolean("supports_mms").value_or(false);
    number.monthlyCost = row.text("monthly_cost");
    number.currency = row.text("currency").value_or(number.currency);
    // Neither value is kept; reading them only makes one of the wrong type fail the whole read.
    row.text("number_type");
    row.text("upfront_cost");
    return number;
}

}  // namespace zelmo
