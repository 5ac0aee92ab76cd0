// Every refusal the database raises on purpose reaches the person in the words the server wrote (or
// the client's words for its code): each raise statement of the running database's procedures and
// triggers is read, and its message, SQL state and hint go through the client's mapping.
#include "core/errors/app_failure.h"

#include "supabase/errors.h"
#include "supabase_testing/backend_database.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// The SQL state PostgreSQL reports for a condition raised by name.
QString sqlState(const QString& errcode) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("check_violation"), QStringLiteral("23514")},
        {QStringLiteral("unique_violation"), QStringLiteral("23505")},
        {QStringLiteral("insufficient_privilege"), QStringLiteral("42501")},
        {QStringLiteral("no_data_found"), QStringLiteral("P0002")},
        {QStringLiteral("invalid_parameter_value"), QStringLiteral("22023")},
    };
    if (errcode.isEmpty()) {
        return QStringLiteral("P0001");
    }
    return names.value(errcode, errcode);
}

QString literal(const QRegularExpressionMatch& match, int group) {
    return match.captured(group).replace(QStringLiteral("''"), QStringLiteral("'"));
}

TEST(ServerMessages, EveryRefusalTheDatabaseRaisesReachesThePersonAsWritten) {
    const QList<QStringList> functions = BackendDatabase::query(
        "select p.oid::regprocedure::text, p.prosrc from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
        "where p.prosrc ~* 'raise\\s+exception' and n.nspname not like 'pg\\_temp%'");
    ASSERT_FALSE(functions.isEmpty());
    static const QRegularExpression raise(QStringLiteral(R"(raise\s+exception\s+'((?:[^']|'')*)'((?:[^;']|'(?:[^']|'')*')*);)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression errcode(QStringLiteral(R"(errcode\s*:?=\s*'([^']*)')"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hint(QStringLiteral(R"(hint\s*:?=\s*'((?:[^']|'')*)')"), QRegularExpression::CaseInsensitiveOption);
    int refusals = 0;
    for (const QStringList& function : functions) {
        for (auto raises = raise.globalMatch(function.at(1)); raises.hasNext();) {
            const QRegularExpressionMatch statement = raises.next();
            const QString message = literal(statement, 1);
            const QString options = statement.captured(2);
            const QRegularExpressionMatch code = errcode.match(options);
            const QRegularExpressionMatch given = hint.match(options);
            SCOPED_TRACE((function.at(0) + QStringLiteral(": ") + message).toStdString());
            EXPECT_TRUE(given.hasMatch()) << "raised without a code the client can word it by";
            const supabase::PostgrestError error(message, sqlState(code.captured(1)), nullptr,
                                                 given.hasMatch() ? std::optional(literal(given, 1)) : std::nullopt);
            EXPECT_EQ(AppFailure::from(error).message(), message);
            ++refusals;
        }
    }
    EXPECT_GT(refusals, 0);
}

}  // namespace
