/*
 * Supplies rows and column lists in the form bulkInsert takes: each "name type" entry gives both
 * the column to insert into and the type its JSON value is read as. A row's keys have to match
 * these names, and a column whose key is absent is inserted as null, which is why bookingRow fills
 * in the required ones beforehand.
 */
#include "booking_seed_catalog.h"

namespace zelmo::seed {

// The keys here and the list in columns() have to change together.
Json PastBookingCategory::row(const QDateTime& createdAt) {
    return Json{{"id", kId},
                {"name", kName},
                {"color", "#B45309"},
                {"is_active", false},
                {"sort_order", 5},
                {"created_at", createdAt.toUTC().toString(Qt::ISODate).toStdString()}};
}

const QStringList& PastBookingCategory::columns() {
    static const QStringList list{"id uuid", "name text", "color text", "is_active boolean", "sort_order integer",
                                  "created_at timestamptz"};
    return list;
}

const QStringList& BookingSeedColumns::bookings() {
    // The order need not follow the keys of a row, as values are matched by name.
    static const QStringList list{
        "id uuid",           "category_id uuid",      "agent_id uuid",       "name text",
        "age integer",       "lt_type text",          "country text",        "civil_status text",
        "number text",       "number_note text",      "email text",          "schedule_date date",
        "schedule_time time", "timezone text",        "leads_source text",   "dialer text",
        "remarks text",      "booking_status text",   "email_status text",   "sms_status text",
        "submitted_at timestamptz", "confirmed_by uuid", "confirmed_at timestamptz", "rejection_reason text",
        "return_note text",  "edit_requested boolean", "created_at timestamptz", "updated_at timestamptz"};
    return list;
}

Json BookingSeedColumns::bookingRow(Json values) {
    const Json defaults{{"number", ""},          {"email", ""},         {"timezone", "PST"},
                        {"booking_status", "pending"}, {"email_status", "not_sent"}, {"sms_status", "not_sent"},
                        {"edit_requested", false}};
    for (const auto& [key, value] : defaults.items()) {
        // Tests for the key, not the value: a key that is present with null stays null and gets no
        // default.
        if (!values.contains(key)) {
            values[key] = value;
        }
    }
    for (const char* stamp : {"created_at", "updated_at"}) {
        if (!values.contains(stamp)) {
            // A booking submitted at 10:00 with neither stamp gets 10:00 for both. If submitted_at
            // is absent as well, the stamp becomes null.
            values[stamp] = values.value("submitted_at", Json());
        }
    }
    return values;
}

const QStringList& BookingSeedColumns::history() {
    // A null from_status marks the first step of a booking.
    static const QStringList list{"booking_id uuid", "from_status text", "to_status text", "note text", "changed_by uuid",
                                  "created_at timestamptz"};
    return list;
}

}  // namespace zelmo::seed
