/*
 * Gives a routing test an owner connection to Postgres and turns helper calls into SQL text that
 * creates numbers, hours, ring groups and holidays. Every helper ends in exec on the connection
 * that SetUp opens, so none can be used before SetUp or after TearDown. Numbers, groups and
 * holidays carry the test's tag, which is how TearDown finds them again.
 */
#include "routing_fixture.h"

#include <libpq-fe.h>

namespace zelmo::backend_tests {

void RoutingTest::SetUp() {
    ContactsLeadsTest::SetUp();
    // A skip raised in the base set-up only returns from that function, so it is checked again
    // here; m_conn then stays null and TearDown has nothing to delete.
    if (IsSkipped()) {
        return;
    }
    m_conn = PQconnectdb(client.db.toUtf8().constData());
    ASSERT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
}

void RoutingTest::TearDown() {
    if (m_conn != nullptr) {
        // Only %1 is a marker for arg; the percent signs around it stay as SQL wildcards, so a tag
        // of 123 gives like '%123%'.
        exec(QStringLiteral("delete from holidays where name like '%%1%'; delete from ring_groups where name like '%%1%'; "
                            "delete from phone_numbers where phone_number like '+1646%1%'")
                 .arg(tag));
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    ContactsLeadsTest::TearDown();
}

QList<QStringList> RoutingTest::exec(const QString& statement) {
    QList<QStringList> rows;
    PGresult* result = PQexec(m_conn, statement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // ADD_FAILURE does not return. A failed result has no tuples, so the loop is passed over,
        // the result is still cleared and the caller gets an empty list.
        ADD_FAILURE() << PQresultErrorMessage(result) << " in: " << statement.toStdString();
    }
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c) {
            // libpq gives an empty string for SQL null, so a caller cannot tell the two apart.
            row << QString::fromUtf8(PQgetvalue(result, r, c));
        }
        rows << row;
    }
    PQclear(result);
    return rows;
}

QString RoutingTest::one(const QString& statement) { return exec(statement).value(0).value(0); }

QString RoutingTest::routedNumber(int n, const QString& zone, const QString& assignments) {
    const QString id =
        one(QStringLiteral("insert into phone_numbers (phone_number, timezone) values ('%1', '%2') returning id").arg(number(n), zone));
    if (!assignments.isEmpty()) {
        exec(QStringLiteral("update phone_numbers set %1 where id = '%2'").arg(assignments, id));
    }
    return id;
}

void RoutingTest::hours(const QString& numberId, std::initializer_list<Day> days) {
    QStringList rows;
    for (const Day& day : days) {
        // A closed day is still written with times, 09:00 to 17:00, next to is_closed true; its
        // own `close` is not read.
        const bool closed = day.open == nullptr || *day.open == '\0';
        rows << QStringLiteral("('%1', %2, '%3', '%4', %5)")
                    .arg(numberId)
                    .arg(day.day)
                    .arg(QLatin1String(closed ? "09:00" : day.open), QLatin1String(closed ? "17:00" : day.close),
                         closed ? QStringLiteral("true") : QStringLiteral("false"));
    }
    exec(QStringLiteral("insert into business_hours (phone_number_id, day_of_week, open_time, close_time, is_closed) values ") +
         rows.join(QLatin1Char(',')));
}

QString RoutingTest::ringGroup(const QString& name, const QStringList& members, bool active, int ringTimeout) {
    const QString id = one(QStringLiteral("insert into ring_groups (name, is_active, ring_timeout) values ('%1 %2', %3, %4) returning id")
                               .arg(name, tag, active ? QStringLiteral("true") : QStringLiteral("false"))
                               .arg(ringTimeout));
    for (int i = 0; i < members.size(); ++i) {
        // Priorities start at 1 in list order: the first of two members gets 1, the second 2.
        exec(QStringLiteral("insert into ring_group_members (ring_group_id, user_id, priority) values ('%1', '%2', %3)")
                 .arg(id, members[i])
                 .arg(i + 1));
    }
    return id;
}

QString RoutingTest::holiday(const QString& date, const QString& numberId) {
    return one(QStringLiteral("insert into holidays (holiday_date, name, phone_number_id) values ('%1', 'Holiday %2', %3) returning id")
                   .arg(date, tag, numberId.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + numberId + QLatin1Char('\'')));
}

QStringList RoutingTest::destination(const QString& numberId, const QString& instant) {
    return exec(QStringLiteral("select destination, coalesce(target_id::text, ''), coalesce(forward_number, ''), "
                               "coalesce(ring_timeout::text, ''), is_open from internal.routing_destination('%1', '%2')")
                    .arg(numberId, instant))
        .value(0);
}

}  // namespace zelmo::backend_tests
