#pragma once

#include "contacts_leads_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

struct pg_conn;

namespace zelmo::backend_tests {

// Numbers, business hours, ring groups and holidays of one routing test, written as the database
// owner on one connection. Everything carries the test's tag (numbers +1646<tag>.., names "... <tag>")
// and is removed afterwards.
class RoutingTest : public ContactsLeadsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs owner SQL; a statement that fails fails the test. Gives the rows of the last statement.
    QList<QStringList> exec(const QString& statement);
    QString one(const QString& statement);

    // Number n of this test in `zone`, with further "column = value" SQL assignments; gives its id.
    QString routedNumber(int n, const QString& zone, const QString& assignments = {});
    // One day of a number's week: the day (0 = Sunday), its opening and closing times; closed when
    // `open` is empty.
    struct Day {
        int day;
        const char* open;
        const char* close;
    };
    void hours(const QString& numberId, std::initializer_list<Day> days);
    // A ring group named "<name> <tag>" with the given members (profile ids, in priority order).
    QString ringGroup(const QString& name, const QStringList& members = {}, bool active = true, int ringTimeout = 25);
    // A holiday on `date` for one number, or for every number when `numberId` is empty.
    QString holiday(const QString& date, const QString& numberId = {});

    // The row of internal.routing_destination: destination, target, forward number, ring time-out, open.
    QStringList destination(const QString& numberId, const QString& instant);

private:
    pg_conn* m_conn = nullptr;
};

}  // namespace zelmo::backend_tests
