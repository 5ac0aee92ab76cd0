/*
 * Creates the database rows that the tests work on and removes them afterwards. The builders write
 * SQL through the owner connection, and `insert` adds the returning clause and checks the id. Ids
 * of calls, voicemails and contacts are remembered for TearDown, while recordings and analyses
 * disappear with their call. SetUp has to run first because it draws the tag that goes into the
 * numbers. Reads through the gateway go the other way, using `seen` with the rights of a role.
 */
#include "call_records_fixture.h"

#include <QRandomGenerator>

namespace zelmo::backend_tests {

void CallRecordsTest::SetUp() {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    // Gives ten digits, 212 and seven more, so "+1" plus the tag has the shape of a US number. The
    // upper bound is exclusive.
    tag = QStringLiteral("212%1").arg(QRandomGenerator::global()->bounded(2000000, 9999999));
}

void CallRecordsTest::TearDown() {
    // TearDown also runs after a skipped SetUp, so the check is repeated before any SQL is sent.
    if (!BackendClient::configured()) {
        return;
    }
    for (const QString& id : m_voicemails) {
        client.sql(QStringLiteral("delete from voicemails where id = '%1'").arg(id));
    }
    for (const QString& id : m_calls) {
        client.sql(QStringLiteral("delete from call_logs where id = '%1'").arg(id));  // recordings and analyses go with it
    }
    for (const QString& id : m_contacts) {
        client.sql(QStringLiteral("delete from contacts where id = '%1'").arg(id));
    }
}

QString CallRecordsTest::insert(const QString& statement) {
    const QString id = value(statement + QStringLiteral(" returning id"));
    // A method that returns a value cannot use ASSERT, so a failed insert is reported here and the
    // test goes on with an empty id.
    EXPECT_FALSE(id.isEmpty()) << statement.toStdString();
    return id;
}

QString CallRecordsTest::call(const QString& role, const QString& from, const QString& to, const QString& extraColumns,
                              const QString& extraValues) {
    // The quotes are part of the value, because a quoted null would be text and not SQL null.
    const QString user = role.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + backend.userId(role) + QLatin1Char('\'');
    // Dollar quoting lets numbers hold quotes and backslashes. The values are filled in with one
    // arg call, so a "%7" inside a number is not taken for a place marker; chained calls would
    // break that. Extra columns and values must match in count, and the caller quotes the values.
    const QString id = insert(QStringLiteral("insert into call_logs (user_id, direction, from_number, to_number, status, "
                                             "started_at, ended_at, duration_seconds, talk_time_seconds%1) "
                                             "values (%2, 'outbound', $n$%3$n$, $n$%4$n$, 'completed', now() - interval '5 minutes', "
                                             "now() - interval '4 minutes', 60, 50%5)")
                                  .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns, user,
                                       from.isEmpty() ? QStringLiteral("+1%1").arg(tag) : from,
                                       to.isEmpty() ? QStringLiteral("+1%1").arg(tag) : to,
                                       extraValues.isEmpty() ? QString() : QStringLiteral(", ") + extraValues));
    m_calls << id;
    return id;
}

QString CallRecordsTest::recording(const QString& callId) {
    return insert(QStringLiteral("insert into recordings (call_log_id, format, duration_seconds) values ('%1', 'wav', 60)").arg(callId));
}

QString CallRecordsTest::analysis(const QString& callId) {
    const QString id = insert(QStringLiteral("insert into conversation_ai_analysis (call_id, processing_status, summary) "
                                             "values ('%1', 'completed', 'Summary %1')")
                                  .arg(callId));
    // The action item leaves out status and priority, so tests see the table's defaults, "open"
    // and "normal".
    client.sql(QStringLiteral("insert into conversation_topics (analysis_id, topic, confidence) values ('%1', 'pricing', 0.9);"
                              "insert into conversation_action_items (analysis_id, description) values ('%1', 'Send a quote')")
                   .arg(id));
    return id;
}

QString CallRecordsTest::voicemail(const QString& role, const QString& contactId) {
    const QString assigned = role.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + backend.userId(role) + QLatin1Char('\'');
    const QString id = insert(QStringLiteral("insert into voicemails (from_number, assigned_to, contact_id) values ('+1%1', %2, %3)")
                                  .arg(tag, assigned, contactId.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + contactId + QLatin1Char('\'')));
    m_voicemails << id;
    return id;
}

QString CallRecordsTest::contact(const QString& name) {
    const QString id = insert(QStringLiteral("insert into contacts (full_name, phone_mobile) values ($n$%1$n$, '+1%2')").arg(name, tag));
    m_contacts << id;
    return id;
}

QStringList CallRecordsTest::seen(const QString& role, const QString& path, const char* key) {
    const Reply reply = backend.rest("GET", path, nullptr, role);
    // A wrong status is recorded with the body, but the rows are still read.
    EXPECT_EQ(reply.status, 200) << path.toStdString() << ": " << reply.body.constData();
    QStringList ids;
    for (const Json& row : reply.json()) {
        ids << QString::fromStdString(row.value(key, std::string()));
    }
    return sorted(ids);
}

QString CallRecordsTest::value(const QString& query) const { return client.sql(query).value(0).value(0); }

// Ids are joined without quoting, so a value with a comma or parenthesis would break the filter.
QString CallRecordsTest::inList(const QStringList& ids) { return QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')'); }

QStringList CallRecordsTest::sorted(QStringList ids) {
    ids.sort();
    return ids;
}

}  // namespace zelmo::backend_tests
