/*
 * Holds the one fixed table of importable fields, built on first use and shared by reference from
 * then on.
 */
#include "features/leads/presentation/lead_import_field.h"

namespace zelmo {

// The phone has to stay first, because phoneKey() takes the first entry, and it is the only field
// marked as required. The list is never changed after it is built, so references into it stay
// valid while the program runs.
const QList<LeadField>& LeadField::all() {
    static const QList<LeadField> fields{
        {QStringLiteral("phone"), QStringLiteral("Phone"),
         {QStringLiteral("phone"), QStringLiteral("phone number"), QStringLiteral("primary phone"), QStringLiteral("mobile"),
          QStringLiteral("cell"), QStringLiteral("telephone"), QStringLiteral("contact number"), QStringLiteral("number"),
          QStringLiteral("primary")},
         true},
        {QStringLiteral("full_name"), QStringLiteral("Full name"),
         {QStringLiteral("name"), QStringLiteral("full name"), QStringLiteral("contact"), QStringLiteral("customer"),
          QStringLiteral("client"), QStringLiteral("lead name")},
         false},
        {QStringLiteral("email"), QStringLiteral("Email"),
         {QStringLiteral("email"), QStringLiteral("email address"), QStringLiteral("e-mail")},
         false},
        {QStringLiteral("company"), QStringLiteral("Company"),
         {QStringLiteral("company"), QStringLiteral("business"), QStringLiteral("organisation"),
          QStringLiteral("organization"), QStringLiteral("employer")},
         false},
    };
    return fields;
}

// The reference points into the static list, so callers may keep it.
const QString& LeadField::phoneKey() { return all().first().key; }

}  // namespace zelmo
