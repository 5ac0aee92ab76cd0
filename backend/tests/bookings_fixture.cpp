/*
 * Creates booking categories and bookings straight through SQL for tests and reads rows back as
 * JSON. Each new category's id is remembered, and teardown deletes by those ids, so a booking put
 * in any other category would stay behind. Bookings go into the first remembered category, which
 * is made on demand.
 */
#include "bookings_fixture.h"

namespace zelmo::backend_tests {
namespace {

// Parses without exceptions: text that is not JSON, such as the empty text of a missing row, gives
// a discarded value.
Json parsed(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

}  // namespace

void BookingsTest::TearDown() {
    if (BackendClient::configured() && !m_categories.isEmpty()) {
        // Bookings are deleted before the categories they refer to.
        const QString ids = QStringLiteral("'") + m_categories.join(QStringLiteral("', '")) + QStringLiteral("'");
        client.sql(QStringLiteral("delete from bookings where category_id in (%1); delete from booking_categories where id in (%1)")
                       .arg(ids));
    }
    ContactsLeadsTest::TearDown();
}

QString BookingsTest::category(const QString& name, bool active) {
    const QString id = value(QStringLiteral("insert into booking_categories (name, is_active) values ($n$%1 %2$n$, %3) returning id")
                                 .arg(name, tag, active ? QStringLiteral("true") : QStringLiteral("false")));
    m_categories << id;
    return id;
}

// `columns` and `values` are comma-separated SQL lists that must match in number and order; each
// gets its leading comma here.
QString BookingsTest::booking(const QString& who, const QString& stage, const QString& columns, const QString& values) {
    if (m_categories.isEmpty()) {
        category();
    }
    const QString extraColumns = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns;
    const QString extraValues = values.isEmpty() ? QString() : QStringLiteral(", ") + values;
    return value(QStringLiteral("insert into bookings (category_id, agent_id, name, number, booking_status%1) "
                                "values ('%2', '%3', 'Client %4', '%5', '%6'%7) returning id")
                     .arg(extraColumns, m_categories.first(), userId(who), tag, number(1), stage, extraValues));
}

Json BookingsTest::row(const QString& bookingId) const {
    return parsed(value(QStringLiteral("select row_to_json(b)::text from bookings b where id = '%1'").arg(bookingId)));
}

// Reads the newest change; among equal times the lowest id wins.
Json BookingsTest::lastChange(const QString& bookingId) const {
    return parsed(value(QStringLiteral("select json_build_object('from_status', from_status, 'to_status', to_status, 'note', note, "
                                       "'changed_by', changed_by)::text from booking_status_history where booking_id = '%1' "
                                       "order by created_at desc, id limit 1")
                            .arg(bookingId)));
}

}  // namespace zelmo::backend_tests
