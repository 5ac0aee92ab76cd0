#pragma once

#include "contacts_leads_fixture.h"

namespace zelmo::backend_tests {

// A year of the client sheet of its own per test (a free year far ahead, so demo data and other tests
// never meet it), with one month and one day, removed with everything under it afterwards.
class ClientSheetTest : public ContactsLeadsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A row of the test's day inserted as the database owner; `columns` and `values` as SQL.
    QString row(const QString& columns = QStringLiteral("first_name"), const QString& values = QStringLiteral("'Test'"));

    int year = 0;
    QString yearId;
    QString monthId;
    QString dayId;
};

}  // namespace zelmo::backend_tests
