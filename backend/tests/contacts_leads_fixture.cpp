/*
 * Gives each backend test signed-in callers, rows of its own and a way to clear them out again.
 * SetUp draws a tag and notes the database's time, and the helpers build phone numbers around that
 * tag. Calls through rest and rpc carry the named caller's token, so the server applies that
 * caller's rights, while value, count, contact and batch send SQL through the client directly.
 * TearDown deletes by batch id, or by tag and start time together. Batches made through rest are
 * left to the test that made them, since only batch() records an id.
 */
#include "contacts_leads_fixture.h"

#include <QFile>
#include <QRandomGenerator>

namespace zelmo::backend_tests {

void ContactsLeadsTest::SetUp() {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    // The upper bound is exclusive, so the tag runs from 20000 to 99998 and always has the five
    // digits that number() and typed() count on.
    tag = QString::number(QRandomGenerator::global()->bounded(20000, 99999));
    m_startedAt = value(QStringLiteral("select clock_timestamp()"));
}

void ContactsLeadsTest::TearDown() {
    // googletest runs TearDown even after SetUp has skipped, and then there is no backend to send
    // the deletes to.
    if (!BackendClient::configured()) {
        return;
    }
    for (const QString& id : m_batches) {
        client.sql(QStringLiteral("delete from lead_batches where id = '%1'").arg(id));
    }
    // Five digits also turn up inside the demo data's numbers: only rows made since the test began are its own.
    const QString pattern = QStringLiteral("%") + tag + QStringLiteral("%");
    // Each column goes through coalesce because a single null would turn the whole joined text
    // null, and the row would stay.
    client.sql(QStringLiteral("delete from contacts where created_at >= '%2' and coalesce(phone_primary_e164, '') "
                              "|| coalesce(phone_mobile_e164, '') || coalesce(phone_alt_e164, '') || coalesce(full_name, '') like '%1'")
                   .arg(pattern, m_startedAt));
    client.sql(QStringLiteral("delete from dnc_list where created_at >= '%2' and phone_number like '%1'").arg(pattern, m_startedAt));
}

// Signs a caller in on first use and keeps the session for the rest of the test. The checks are
// EXPECT because ASSERT can only stand in a function that returns void. The reference points into
// the hash, so read it before asking for another caller.
const ContactsLeadsTest::Session& ContactsLeadsTest::session(const QString& who) {
    auto it = m_sessions.find(who);
    if (it == m_sessions.end()) {
        QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const std::string email = who.toStdString() + "@zelmo.local";
        Json signIn;
        for (const Json& account : Json::parse(text.begin(), text.end(), nullptr, false)) {
            if (account.value("email", std::string()) == email) {
                signIn = client
                             .send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                   QByteArray::fromStdString(Json{{"email", email}, {"password", account["password"]}}.dump()))
                             .json();
            }
        }
        EXPECT_TRUE(signIn.contains("access_token")) << "cannot sign in as " << email;
        it = m_sessions.insert(who, {QByteArray::fromStdString(signIn.value("access_token", std::string())),
                                     QString::fromStdString(signIn.value("user", Json::object()).value("id", std::string()))});
    }
    return *it;
}

Reply ContactsLeadsTest::rest(const QByteArray& method, const QString& path, const Json& body, const QString& who) {
    // The Prefer header makes the server answer a write with the rows it touched, which is what
    // outcome() counts.
    return client.send(method, QStringLiteral("/rest/v1/") + path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                       {{"Prefer", "return=representation"}}, session(who).token);
}

// A 403 gives -403, an empty list gives 0, and a successful answer that is not a list gives -1.
long long ContactsLeadsTest::outcome(const Reply& reply) {
    if (reply.status >= 300) {
        return -reply.status;
    }
    const Json rows = reply.json();
    return rows.is_array() ? static_cast<long long>(rows.size()) : -1;
}

void ContactsLeadsTest::expectRules(std::span<const AccessRule> rules) {
    for (const AccessRule& rule : rules) {
        SCOPED_TRACE(std::string(rule.who) + " " + rule.method.toStdString() + " " + rule.path.toStdString());
        const Reply reply = rest(rule.method, rule.path, rule.body, QString::fromLatin1(rule.who));
        EXPECT_EQ(outcome(reply), rule.expected) << reply.body.constData();
    }
}

Reply ContactsLeadsTest::rpc(const char* procedure, const Json& arguments, const QString& who) {
    return client.send("POST", QStringLiteral("/rest/v1/rpc/") + QLatin1String(procedure), QByteArray::fromStdString(arguments.dump()),
                       {}, session(who).token);
}

QString ContactsLeadsTest::userId(const QString& who) { return session(who).userId; }

// With tag 54321, number(7) is +16465432107 and typed(7) is (646) 543-2107. Keep n within 0 to 99:
// the padding sets only a minimum width, and a third digit would make the number too long.
QString ContactsLeadsTest::number(int n) const { return QStringLiteral("+1646%1%2").arg(tag).arg(n, 2, 10, QLatin1Char('0')); }

QString ContactsLeadsTest::typed(int n) const {
    const QString digits = number(n).mid(2);
    return QStringLiteral("(%1) %2-%3").arg(digits.left(3), digits.mid(3, 3), digits.mid(6));
}

QString ContactsLeadsTest::batch(const QString& name) {
    const QString id = value(QStringLiteral("insert into lead_batches (name, uploaded_by, file_name, total_rows) "
                                            "select $n$%1$n$, id, 'leads.csv', 0 from profiles where email = 'admin@zelmo.local' "
                                            "returning id")
                                 .arg(name));
    m_batches << id;
    return id;
}

QString ContactsLeadsTest::contact(const QString& columns, const QString& values) {
    return value(QStringLiteral("insert into contacts (%1) values (%2) returning id").arg(columns, values));
}

QString ContactsLeadsTest::value(const QString& query) const { return client.sql(query).value(0).value(0); }

int ContactsLeadsTest::count(const QString& query) const {
    return client.sql(QStringLiteral("select count(*) from (%1) t").arg(query)).value(0).value(0).toInt();
}

}  // namespace zelmo::backend_tests
