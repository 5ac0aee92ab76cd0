/*
 * Turns a booking's stored fields into the named values that fill e-mail and SMS templates. Both
 * builders tidy the name and share the same date and time formatting, so the two messages agree.
 * Missing values become empty strings, so each key is present whatever the booking lacks.
 */
#include "bookings/confirmation_booking.h"

#include <base/person_name.h>

#include <QLocale>
#include <QTime>

namespace zelmo::gateway {
namespace {

QString longDate(const QDate& date) {
    // The C locale keeps month names English whatever the server's locale is.
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("MMMM d, yyyy")) : QString();
}

// "13:30:00" reads as "1:30 PM"; a time that does not parse is shown as stored.
QString clockTime(const QString& stored) {
    // Both formats must match the whole text: "13:30" fails the first and fits the second, while
    // "13:30:00.5" fits neither and comes back unchanged.
    for (const QString& format : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime time = QTime::fromString(stored, format);
        if (time.isValid()) {
            return QLocale::c().toString(time, QStringLiteral("h:mm AP"));
        }
    }
    return stored;
}

}  // namespace

MergeTemplate::Values ConfirmationBooking::emailValues(const QString& companyName) const {
    const QString fullName = PersonName::tidy(name);
    const QString firstName = fullName.section(QLatin1Char(' '), 0, 0);
    // All words after the first make up the last name: "Ana Maria Cruz" gives "Ana" and "Maria
    // Cruz", and a single word leaves it empty.
    const QString lastName = fullName.section(QLatin1Char(' '), 1);
    // The confirmed date is the UTC day, which can differ from the day in the booking's timezone.
    return {{QStringLiteral("name"), fullName},
            {QStringLiteral("first_name"), firstName},
            {QStringLiteral("last_name"), lastName},
            {QStringLiteral("age"), age ? QString::number(*age) : QString()},
            {QStringLiteral("status"), civilStatus},
            {QStringLiteral("number"), numberE164.isEmpty() ? number : numberE164},
            {QStringLiteral("email"), email},
            {QStringLiteral("schedule_date"), longDate(scheduleDate)},
            {QStringLiteral("schedule_time"), clockTime(scheduleTime)},
            {QStringLiteral("timezone"), timezone},
            {QStringLiteral("leads"), leadsSource},
            {QStringLiteral("dialer"), dialer},
            {QStringLiteral("agent"), agentName},
            {QStringLiteral("category"), categoryName},
            {QStringLiteral("booking_reference"), reference},
            {QStringLiteral("confirmed_date"), longDate(confirmedAt.toUTC().date())},
            {QStringLiteral("company_name"), companyName}};
}

MergeTemplate::Values ConfirmationBooking::smsValues(const QString& companyName) const {
    const QString fullName = PersonName::tidy(name);
    // The keys are the names SMS templates use and differ from the e-mail ones, such as
    // customer_name for name, so renaming a key breaks the templates that mention it.
    return {{QStringLiteral("customer_name"), fullName},
            {QStringLiteral("first_name"), fullName.section(QLatin1Char(' '), 0, 0)},
            {QStringLiteral("appointment_date"), longDate(scheduleDate)},
            {QStringLiteral("appointment_time"), clockTime(scheduleTime)},
            {QStringLiteral("agent_name"), agentName},
            {QStringLiteral("company_name"), companyName},
            {QStringLiteral("booking_reference"), reference},
            {QStringLiteral("booking_category"), categoryName},
            {QStringLiteral("phone_number"), numberE164.isEmpty() ? number : numberE164}};
}

}  // namespace zelmo::gateway
