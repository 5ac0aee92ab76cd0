/*
 * Runs single SQL statements against the local backend through libpq. Both public methods go
 * through query(), which opens a connection, binds the parameters as text, copies the rows out and
 * closes the connection again, so nothing is shared between calls.
 */
#include "backend_database.h"

#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <vector>

namespace zelmo::test {

// A failed statement or connection is reported as a test failure and yields an empty list, since
// libpq counts no rows in such a result. A null QString is sent as empty text, not as SQL NULL.
QList<QStringList> BackendDatabase::query(const char* sql, const QStringList& parameters) {
    PGconn* connection = PQconnectdb(qgetenv("ZELMO_BACKEND_DB").constData());
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& parameter : parameters) {
        values.push_back(parameter.toUtf8());
    }
    // Pointers are taken in a second loop, once the vector has stopped growing. The byte arrays
    // own the text and must live until PQexecParams returns.
    for (const QByteArray& value : values) {
        pointers.push_back(value.constData());
    }
    PGresult* result =
        PQexecParams(connection, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << PQerrorMessage(connection);
    QList<QStringList> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c) {
            row.append(QString::fromUtf8(PQgetvalue(result, r, c)));
        }
        rows.append(row);
    }
    // The rows are already copied into QStrings, so the result can be freed.
    PQclear(result);
    PQfinish(connection);
    return rows;
}

// One statement inserts both rows, so a failure leaves neither behind, and the new user's id flows
// from "returning" into the profile. Twelve hex digits of a random UUID keep addresses of
// different runs apart.
QString BackendDatabase::createAccount(const QString& password, const QString& fullName, const QString& role) {
    const QString email = QStringLiteral("ui-%1@zelmo.local").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    query("with created as (insert into auth.users (email, encrypted_password, email_confirmed_at) "
          "values ($1, crypt($2, gen_salt('bf', 4)), now()) returning id) "
          "insert into public.profiles (id, full_name, email, role) select id, $3, $1, $4 from created",
          {email, password, fullName, role});
    return email;
}

QString BackendDatabase::latestResetCode(const QString& email) {
    const QList<QStringList> rows =
        query("select body from public.dev_outbox where recipient = $1 order by id desc limit 1", {email});
    if (rows.isEmpty()) {
        return {};
    }
    // The word boundaries demand exactly six digits: "482913" matches, "4829137" does not. Without
    // a match captured(1) is empty, the same answer as for no mail.
    return QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(rows.first().value(0)).captured(1);
}

}  // namespace zelmo::test
