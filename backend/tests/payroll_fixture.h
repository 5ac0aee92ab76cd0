#pragma once

#include "contacts_leads_fixture.h"

#include <QString>
#include <QStringList>

namespace zelmo::backend_tests {

// Pay periods, runs and items of one test against the running backend, removed afterwards (locked
// runs included). Callers are named as in ContactsLeadsTest ("super-admin", "agent", ...).
class PayrollTest : public ContactsLeadsTest {
protected:
    // Unlocks payroll for the super admin's session with the passcode backend/run gave them.
    void SetUp() override;
    void TearDown() override;

    // The payroll passcode backend/run gave the seeded super admin.
    static std::string superAdminPasscode();
    // A new pay period of this test.
    QString period();
    // A run of a new period, made by the database owner, with an item of each of `paid` (names of
    // callers, basic pay 1000 and SSS 100 each), then moved straight to `status`.
    QString run(const QString& status = QStringLiteral("draft"), const QStringList& paid = {});
    // An item written through REST by the caller `who`: an upsert on (run_id, user_id), as the app
    // saves one.
    Reply saveItem(const QString& runId, const QString& employee, const Json& amounts,
                   const QString& who = QStringLiteral("super-admin"));
    // The run's stored count and totals, "count gross deductions net".
    QString totals(const QString& runId) const;

private:
    QStringList m_periods;
};

}  // namespace zelmo::backend_tests
