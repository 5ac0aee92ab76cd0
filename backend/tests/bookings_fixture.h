#pragma once

#include "contacts_leads_fixture.h"

#include <QString>
#include <QStringList>

namespace zelmo::backend_tests {

// Bookings of one test against the running backend, in categories of the test's own (named with its
// tag), removed with their bookings afterwards. Callers are named as in ContactsLeadsTest.
class BookingsTest : public ContactsLeadsTest {
protected:
    void TearDown() override;

    // A new category of this test.
    QString category(const QString& name = QStringLiteral("Category"), bool active = true);
    // A booking of `who`, inserted as the database owner (so in any stage) in this test's first
    // category; `columns` and `values` add or override columns as SQL ("edit_requested", "true").
    QString booking(const QString& who, const QString& stage = QStringLiteral("pending"), const QString& columns = {},
                    const QString& values = {});
    // The stored row, as the database owner reads it.
    Json row(const QString& bookingId) const;
    // The booking's newest history entry (from_status, to_status, note, changed_by).
    Json lastChange(const QString& bookingId) const;

private:
    QStringList m_categories;
};

}  // namespace zelmo::backend_tests
