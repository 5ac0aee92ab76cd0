#pragma once

#include "backend_client.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

namespace zelmo::backend_tests {

// Contacts, lead batches and leads of one test against the running backend. Callers are named by the
// local part of their demo e-mail ("agent", "agent2", "admin", "super-admin", "member"), so that the
// second demo agent is as easy to use as the first. Every number a test makes holds its tag, and
// what carries the tag is removed afterwards.
class ContactsLeadsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Reply rest(const QByteArray& method, const QString& path, const Json& body, const QString& who);
    // The rows (or minus the refusing HTTP status) a REST call gave.
    static long long outcome(const Reply& reply);

    // One REST call of a caller and the outcome the row rules should give it.
    struct AccessRule {
        const char* who;
        QByteArray method;
        QString path;
        Json body;
        long long expected;  // rows returned or changed, or minus the refusing HTTP status
    };
    // Makes each call and checks its outcome.
    void expectRules(std::span<const AccessRule> rules);
    Reply rpc(const char* procedure, const Json& arguments, const QString& who);
    QString userId(const QString& who);
    // The access token of the caller's session in this test.
    QByteArray token(const QString& who) { return session(who).token; }

    // An E.164 number of this test: +1646, the tag and two digits of `n`.
    QString number(int n) const;
    // Digits of the same number as people type them ("(646) 123-4507").
    QString typed(int n) const;
    // A new batch uploaded by the admin, removed (with its leads) after the test.
    QString batch(const QString& name = QStringLiteral("Test batch"));
    // A contact inserted as the database owner with the given columns and values (SQL literals).
    QString contact(const QString& columns, const QString& values);

    // The first value of an owner-side query.
    QString value(const QString& query) const;
    int count(const QString& query) const;

    BackendClient client;
    QString tag;  // five digits unique to this test

private:
    struct Session {
        QByteArray token;
        QString userId;
    };
    const Session& session(const QString& who);

    QHash<QString, Session> m_sessions;
    QStringList m_batches;
    QString m_startedAt;  // the database's clock when the test began
};

}  // namespace zelmo::backend_tests
