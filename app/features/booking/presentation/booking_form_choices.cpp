/*
 * Supplies the lists behind the booking form's drop-downs and country suggestions. Two are fixed;
 * the other two gather names from loaded records and pass through sortedOnce, so the order of the
 * records does not show.
 */
#include "features/booking/presentation/booking_form_choices.h"

#include "features/contacts/domain/contact.h"
#include "features/leads/domain/lead_batch.h"

#include <algorithm>

namespace zelmo {
namespace {

QStringList sortedOnce(QStringList values) {
    std::sort(values.begin(), values.end());
    // unique drops only equal neighbours, hence the sort first: US, CA, US becomes CA, US, US and
    // then CA, US.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

}  // namespace

QStringList BookingFormChoices::civilStatuses() {
    return {QStringLiteral("Single"), QStringLiteral("Married"), QStringLiteral("Divorced"), QStringLiteral("Widowed")};
}

QStringList BookingFormChoices::timeZones() {
    return {QStringLiteral("PST"), QStringLiteral("EST"), QStringLiteral("CST"), QStringLiteral("MST")};
}

QStringList BookingFormChoices::countries(const std::vector<Contact>& contacts) {
    QStringList values{QStringLiteral("US"), QStringLiteral("CA"), QStringLiteral("PH"), QStringLiteral("AU"),
                       QStringLiteral("UK")};
    for (const Contact& contact : contacts) {
        // A missing or blank country is left out; " CA " is trimmed and so merges with the fixed
        // CA.
        if (const QString country = contact.country.value_or(QString()).trimmed(); !country.isEmpty()) {
            values.append(country);
        }
    }
    return sortedOnce(std::move(values));
}

QStringList BookingFormChoices::leadsSources(const std::vector<LeadBatch>& batches) {
    QStringList names;
    for (const LeadBatch& batch : batches) {
        names.append(batch.name);
    }
    return sortedOnce(std::move(names));
}

}  // namespace zelmo
