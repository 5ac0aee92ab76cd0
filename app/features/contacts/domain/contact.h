#pragma once

#include "base/json.h"
#include "features/contacts/domain/contact_status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// A person or business that agents call and message: one row of "contacts". The backend derives the
// E.164 columns, the country, the time zone, the opt-out flag and the last-contact time; the app only
// reads them.
struct Contact {
    // One of a contact's stored phone numbers under its label.
    struct Phone {
        QString label;
        QString number;
        bool operator==(const Phone&) const = default;
    };

    // The columns every read of contacts asks for, the assigned agent's name embedded.
    static constexpr const char* kSelect =
        "id, full_name, company, phone_primary, phone_mobile, phone_alt, phone_primary_e164, phone_mobile_e164, "
        "phone_alt_e164, email, street, city, state, zip, country, timezone, tags, status, source, assigned_user_id, "
        "is_dnc, sms_opted_out, custom_fields, last_contacted_at, created_at, "
        "assigned:profiles!contacts_assigned_user_id_fkey(full_name)";

    // The first five stay first and the rest carry initialisers, so the short form
    // {id, name, primary, mobile, alternate} builds a complete contact.
    QString id;
    QString fullName;
    std::optional<QString> phonePrimary;
    std::optional<QString> phoneMobile;
    std::optional<QString> phoneAlt;
    std::optional<QString> company{};
    std::optional<QString> phonePrimaryE164{};
    std::optional<QString> phoneMobileE164{};
    std::optional<QString> phoneAltE164{};
    std::optional<QString> email{};
    std::optional<QString> city{};
    std::optional<QString> state{};
    std::optional<QString> zip{};
    std::optional<QString> country{};
    std::optional<QString> timezone{};
    QStringList tags{};
    ContactStatus status = ContactStatus::newContact;
    std::optional<QString> source{};
    std::optional<QString> assignedUserId{};
    std::optional<QString> assignedName{};
    bool isDnc = false;
    bool smsOptedOut = false;
    std::optional<QDateTime> lastContactedAt{};  // local time

    // Reads one row of kSelect. Throws RowTypeError for a row without a text id, a column of another
    // JSON type than its field's, or a tag that is not text.
    static Contact fromMap(const Json& row);

    // The name when it is not blank, else the primary phone as stored, else "Unnamed".
    QString displayName() const;
    // City, state and zip that are not blank, as stored, joined by ", ".
    QString addressLine() const;
    // The stored numbers that are not blank, as stored: "Primary", "Mobile", "Alternate".
    std::vector<Phone> phones() const;
    // The E.164 numbers the backend holds, primary, mobile, alternate, skipping the absent ones.
    QStringList e164Numbers() const;

    bool operator==(const Contact&) const = default;
};

}  // namespace zelmo
