/*
 * Turns a phone number row, with the profile and weekday rows embedded in it, into the routing
 * that the dialog edits. Only the id is read as required; the other columns may be missing. Each
 * embedded weekday row goes through BusinessHours::fromMap, and the list is then put in weekday
 * order.
 */
#include "features/routing/domain/number_routing.h"

#include "core/data/row_reader.h"

#include <algorithm>

namespace zelmo {

NumberRouting NumberRouting::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("phone_numbers"));
    NumberRouting number;
    number.id = reader.requiredText("id");
    number.phoneNumber = reader.text("phone_number").value_or(QString());
    number.callerIdName = reader.text("caller_id_name");
    number.assignedUserId = reader.text("assigned_user_id");
    number.assignedUserName = reader.embeddedText("profiles", "full_name");
    number.routingType = RoutingType::fromWire(reader.text("routing_type"));
    number.routingTarget = reader.text("routing_target");
    number.forwardNumber = reader.text("forward_number");
    number.ringTimeout = reader.truncated<int>("ring_timeout").value_or(kDefaultRingTimeout);
    number.timezone = reader.text("timezone").value_or(BusinessHours::kDefaultTimezone);
    // A missing value has to stay none here, because fromWire would turn it into voicemail and so
    // change where after-hours calls go.
    if (const std::optional<QString> afterHours = reader.text("after_hours_routing")) {
        number.afterHoursRouting = RoutingType::fromWire(afterHours);
    }
    number.afterHoursTarget = reader.text("after_hours_target");
    number.afterHoursForwardNumber = reader.text("after_hours_forward_number");
    number.voicemailGreeting = reader.text("voicemail_greeting");
    number.whisperMessage = reader.text("whisper_message");
    reader.boolean("supports_voice");  // only its type is checked: the select filters on it
    for (const RowReader& day : reader.objects("business_hours")) {
        number.businessHours.push_back(BusinessHours::fromMap(day.json()));
    }
    // Stable, so two rows for the same weekday keep the order they came in, and a search for the
    // first match finds the earlier one.
    std::stable_sort(number.businessHours.begin(), number.businessHours.end(),
                     [](const BusinessHours& a, const BusinessHours& b) { return a.dayOfWeek < b.dayOfWeek; });
    return number;
}

int NumberRouting::openDays() const {
    // Counts stored rows only: five rows with two of them closed give 3, and weekdays without a
    // row add nothing.
    return int(std::count_if(businessHours.begin(), businessHours.end(), [](const BusinessHours& day) { return !day.isClosed; }));
}

}  // namespace zelmo
