/*
 * Brackets each test with a saved copy of the attendance settings and a purge of the demo
 * accounts' sessions, inside the base fixture's own set-up and teardown, and gives tests SQL
 * helpers to insert and read sessions.
 */
#include "attendance_fixture.h"

namespace zelmo::backend_tests {

void AttendanceTest::SetUp() {
    ContactsLeadsTest::SetUp();
    // GoogleTest runs TearDown even after a skip, and m_settings is then still empty.
    if (IsSkipped()) {
        return;
    }
    m_settings = client.sql(QStringLiteral("select time_zone, day_start_hour, auto_close_after from internal.attendance_settings")).value(0);
    clearDemoSessions();
}

void AttendanceTest::TearDown() {
    if (!BackendClient::configured()) {
        return;
    }
    clearDemoSessions();
    // Three values mean SetUp got as far as reading the row; otherwise there is nothing to put
    // back.
    if (m_settings.size() == 3) {
        client.sql(QStringLiteral("update internal.attendance_settings set time_zone = '%1', day_start_hour = %2, auto_close_after = '%3'")
                       .arg(m_settings[0], m_settings[1], m_settings[2]));
    }
    ContactsLeadsTest::TearDown();
}

void AttendanceTest::clearDemoSessions() {
    client.sql(QStringLiteral("delete from attendance where user_id in (select id from profiles where email in "
                              "('agent@zelmo.local', 'agent2@zelmo.local', 'agent4@zelmo.local', 'admin@zelmo.local', "
                              "'super-admin@zelmo.local', 'member@zelmo.local'))"));
}

QString AttendanceTest::session(const QString& who, const QString& timeIn, const QString& timeOut) {
    // %3 is filled in twice, so the status follows from the time out: null gives 'active'.
    return value(QStringLiteral("insert into attendance (user_id, date, time_in, time_out, status) "
                                "values ('%1', current_date, %2, %3, case when %3 is null then 'active' else 'completed' end) "
                                "returning id")
                     .arg(userId(who), timeIn, timeOut));
}

QString AttendanceTest::column(const QString& id, const QString& name) const {
    return value(QStringLiteral("select %1::text from attendance where id = '%2'").arg(name, id));
}

}  // namespace zelmo::backend_tests
