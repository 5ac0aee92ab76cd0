#pragma once

#include "contacts_leads_fixture.h"

namespace zelmo::backend_tests {

// Attendance of the demo accounts, cleared before and after each test so every test starts with nobody
// of them timed in; the attendance settings are put back as they were.
class AttendanceTest : public ContactsLeadsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session of `who` inserted as the database owner; times as SQL timestamptz expressions, the
    // time out null for an open session. Returns its id.
    QString session(const QString& who, const QString& timeIn, const QString& timeOut = QStringLiteral("null"));
    // One column of a session, as text.
    QString column(const QString& id, const QString& name) const;

private:
    void clearDemoSessions();

    QStringList m_settings;
};

}  // namespace zelmo::backend_tests
