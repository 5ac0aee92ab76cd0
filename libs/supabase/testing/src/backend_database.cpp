/*
 * Gives tests direct access to the backend's database through libpq and to the mails saved in a
 * folder. query() opens and closes a connection of its own for each statement, and createAccount()
 * is built on it. For mail, latestMail() keeps rereading the folder through mailsTo() and parse()
 * until enough messages are there, and latestResetCode() picks the code out of the result.
 */
#include "supabase_testing/backend_database.h"

#include "testing/event_loop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <vector>

namespace zelmo::testing {
namespace {

// Undoes RFC 2047 "B" encoded words (the form the gateway writes).
QString decodeWords(const QString& value) {
    // The trailing white space belongs to the match, so a long text split over several encoded
    // words joins up without gaps: "=?UTF-8?B?SGk=?= =?UTF-8?B?IQ==?=" gives "Hi!".
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString decoded;
    qsizetype at = 0;
    for (auto it = word.globalMatch(value); it.hasNext();) {
        const auto match = it.next();
        decoded += value.mid(at, match.capturedStart() - at);
        decoded += QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1()));
        at = match.capturedEnd();
    }
    return decoded + value.mid(at);
}

CapturedMail parse(const QByteArray& raw) {
    CapturedMail mail;
    mail.raw = raw;
    // The first blank line ends the headers. Without one, the whole file is read as headers and
    // the text stays empty.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    QByteArray head = raw.left(split < 0 ? raw.size() : split);
    const QByteArray body = split < 0 ? QByteArray() : raw.mid(split + 4);
    // Joins folded headers into one line; this must happen before the split, or their continuation
    // would be read as a header of its own.
    head.replace("\r\n ", " ").replace("\r\n\t", " ");
    QByteArray transferEncoding;
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (name == "x-capture-rcpt-to") {
            // This header may occur once per recipient, so its values are collected, while for the
            // others the last one wins.
            mail.recipients.append(value);
        } else if (name == "x-capture-auth-login") {
            mail.authLogin = value;
        } else if (name == "from") {
            mail.from = decodeWords(value);
        } else if (name == "subject") {
            mail.subject = decodeWords(value);
        } else if (name == "content-transfer-encoding") {
            transferEncoding = value.toLatin1().toLower();
        }
    }
    mail.text = QString::fromUtf8(transferEncoding == "base64" ? QByteArray::fromBase64(body) : body);
    return mail;
}

QList<CapturedMail> mailsTo(const QString& recipient) {
    const QDir dir(qEnvironmentVariable("ZELMO_MAIL_DIR"));
    QList<CapturedMail> found;
    // Sorted by name, so latestMail() returns the newest message only as long as file names sort
    // in order of arrival.
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        CapturedMail mail = parse(file.readAll());
        if (mail.recipients.contains(recipient, Qt::CaseInsensitive)) {
            found.append(std::move(mail));
        }
    }
    return found;
}

}  // namespace

QList<QStringList> BackendDatabase::query(const char* sql, const QStringList& parameters) {
    PGconn* connection = PQconnectdb(qgetenv("ZELMO_BACKEND_DB").constData());
    // Owns the bytes that pointers refers to, so it must live until PQexecParams has returned.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& parameter : parameters) {
        values.push_back(parameter.toUtf8());
    }
    for (const QByteArray& value : values) {
        pointers.push_back(value.constData());
    }
    PGresult* result =
        PQexecParams(connection, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    // Records a failure without leaving the function, so the result and connection are still
    // released. A failed statement has no tuples and gives an empty list.
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << PQerrorMessage(connection);
    QList<QStringList> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c) {
            // Copied here because the text belongs to result and is gone after PQclear. A NULL
            // column reads as an empty text.
            row.append(QString::fromUtf8(PQgetvalue(result, r, c)));
        }
        rows.append(row);
    }
    PQclear(result);
    PQfinish(connection);
    return rows;
}

QString BackendDatabase::createAccount(const QString& password, const QString& fullName, const QString& role) {
    const QString email = QStringLiteral("ui-%1@zelmo.local").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    // One statement creates both rows, so an account is never left without its profile when the
    // second insert fails. The id returned by the first insert feeds the second, and 4 is the
    // lowest cost bcrypt accepts, which keeps tests quick.
    query("with created as (insert into auth.users (email, encrypted_password, email_confirmed_at) "
          "values ($1, crypt($2, gen_salt('bf', 4)), now()) returning id) "
          "insert into public.profiles (id, full_name, email, role) select id, $3, $1, $4 from created",
          {email, password, fullName, role});
    return email;
}

std::optional<CapturedMail> BackendDatabase::latestMail(const QString& recipient, int count, int timeoutMs) {
    // QDir takes an empty name for the current directory, so an unset variable has to be caught
    // before the search.
    if (qEnvironmentVariableIsEmpty("ZELMO_MAIL_DIR")) {
        ADD_FAILURE() << "ZELMO_MAIL_DIR is not set: start the backend with backend/run and source its env";
        return std::nullopt;
    }
    QList<CapturedMail> mails;
    // Each check reads the folder anew and leaves its result in mails, which is used below. count
    // must be at least 1, as last() needs a message.
    pumpUntil([&] { return (mails = mailsTo(recipient)).size() >= count; }, timeoutMs);
    if (mails.size() < count) {
        return std::nullopt;
    }
    return mails.last();
}

QString BackendDatabase::latestResetCode(const QString& email, int count) {
    const auto mail = latestMail(email, count);
    if (!mail) {
        return {};
    }
    // The word boundaries keep six digits of a longer number from matching; the first match
    // counts. A mail without a code gives an empty text, just like no mail.
    return QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(mail->text).captured(1);
}

}  // namespace zelmo::testing
