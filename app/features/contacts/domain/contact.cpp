/*
 * Turns one database row into a Contact and derives from it the texts and number lists that the
 * screens show. fromMap does all the reading through a single RowReader, so type checks and
 * missing columns are handled in one place. The other methods only read the filled fields and
 * change nothing.
 */
#include "features/contacts/domain/contact.h"

#include "core/data/row_reader.h"

namespace zelmo {

Contact Contact::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("contacts"));
    Contact contact;
    // The only column that must be present; the rest end as none, an empty value or a default.
    contact.id = reader.requiredText("id");
    contact.fullName = reader.text("full_name").value_or(QString());
    contact.phonePrimary = reader.text("phone_primary");
    contact.phoneMobile = reader.text("phone_mobile");
    contact.phoneAlt = reader.text("phone_alt");
    contact.company = reader.text("company");
    contact.phonePrimaryE164 = reader.text("phone_primary_e164");
    contact.phoneMobileE164 = reader.text("phone_mobile_e164");
    contact.phoneAltE164 = reader.text("phone_alt_e164");
    contact.email = reader.text("email");
    contact.city = reader.text("city");
    contact.state = reader.text("state");
    contact.zip = reader.text("zip");
    contact.country = reader.text("country");
    contact.timezone = reader.text("timezone");
    contact.tags = reader.texts("tags");
    contact.status = ContactStatus::fromWire(reader.text("status"));
    contact.source = reader.text("source");
    contact.assignedUserId = reader.text("assigned_user_id");
    // The embedded profile is its own object, so a contact without one keeps assignedName as none.
    if (const auto assigned = reader.object("assigned")) {
        contact.assignedName = assigned->text("full_name");
    }
    contact.isDnc = reader.boolean("is_dnc").value_or(false);
    contact.smsOptedOut = reader.boolean("sms_opted_out").value_or(false);
    contact.lastContactedAt = reader.timestamp("last_contacted_at");
    return contact;
}

QString Contact::displayName() const {
    const QString name = fullName.trimmed();
    if (!name.isEmpty()) {
        return name;
    }
    return phonePrimary.value_or(QStringLiteral("Unnamed"));
}

QString Contact::addressLine() const {
    QStringList parts;
    // Trimming only decides what counts as blank. City "Austin", no state and zip "78701" give
    // "Austin, 78701", without a stray comma.
    for (const std::optional<QString>& part : {city, state, zip}) {
        if (part && !part->trimmed().isEmpty()) {
            parts.append(*part);
        }
    }
    return parts.join(QStringLiteral(", "));
}

std::vector<Contact::Phone> Contact::phones() const {
    std::vector<Phone> phones;
    // The order here is the order shown. The pairs hold copies, so the result does not depend on
    // the contact's lifetime.
    for (const auto& [label, number] : {std::pair{QStringLiteral("Primary"), phonePrimary},
                                        std::pair{QStringLiteral("Mobile"), phoneMobile},
                                        std::pair{QStringLiteral("Alternate"), phoneAlt}}) {
        if (number && !number->trimmed().isEmpty()) {
            phones.push_back({label, *number});
        }
    }
    return phones;
}

QStringList Contact::e164Numbers() const {
    QStringList numbers;
    // Equal numbers are not merged: one number stored as both primary and mobile appears twice.
    for (const std::optional<QString>& number : {phonePrimaryE164, phoneMobileE164, phoneAltE164}) {
        if (number) {
            numbers.append(*number);
        }
    }
    return numbers;
}

}  // namespace zelmo
