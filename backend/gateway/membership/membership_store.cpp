/*
 * Runs the payment procedures and turns their refusals into HTTP failures. Both public methods
 * build a statement with its parameters and pass it to run(), which opens a transaction as the
 * caller, executes, reads the first value and commits. Database errors that are not recognised
 * refusals travel on unchanged.
 */
#include "membership/membership_store.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// The HTTP status of a refusal the procedures raise; their hint is the machine code.
int refusalStatus(const DbError& error) {
    // Without a hint there is no machine code to report, so the error is not treated as a refusal,
    // whatever its SQLSTATE. Zero makes run() rethrow it.
    if (!error.hint() || error.hint()->isEmpty()) {
        return 0;
    }
    if (error.code() == QLatin1String("22023")) {
        return 400;
    }
    if (error.code() == QLatin1String("42501")) {
        return 403;
    }
    if (error.code() == QLatin1String("P0002")) {
        return 404;
    }
    // A wrong state (55000) and a duplicate key (23505) are both conflicts with what is stored,
    // hence 409.
    if (error.code() == QLatin1String("55000") || error.code() == QLatin1String("23505")) {
        return 409;
    }
    return 0;
}

}  // namespace

QString MembershipStore::submitPayment(const QString& billId, const QString& amount, const QString& reference,
                                       const QString& proofPath) {
    SqlParams params;
    // The amount stays text until the database casts it to numeric, so no binary rounding creeps
    // in.
    const QString sql = QStringLiteral("select internal.submit_member_payment(%1::uuid, %2::numeric, %3, %4)")
                            .arg(params.add(billId), params.add(amount), params.add(reference), params.add(proofPath));
    return run(sql, params);
}

// An absent note is passed as nullopt, which keeps it distinct from an empty one.
void MembershipStore::reviewPayment(const QString& submissionId, bool approve, const std::optional<QString>& note) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.review_member_payment(%1::uuid, %2::boolean, %3)")
                            .arg(params.add(submissionId), params.add(approve ? QStringLiteral("true") : QStringLiteral("false")),
                                 params.add(note ? std::optional(note->toUtf8()) : std::nullopt));
    run(sql, params);
}

QString MembershipStore::run(const QString& sql, const SqlParams& params) {
    try {
        Transaction tx(m_connection, m_caller, false);
        // Set before the statement, so the client's details are in place when the procedure runs.
        tx.describeClient(m_request.remoteAddress, m_request.header("user-agent"));
        const PgResult result = tx.exec(sql, params);
        // No row and a null value both give a null string; reviewPayment() ignores the result.
        const QString value = result.rows() > 0 && !result.isNull(0, 0) ? QString::fromUtf8(result.bytes(0, 0)) : QString();
        tx.commit();
        return value;
    } catch (const DbError& error) {
        if (const int status = refusalStatus(error)) {
            throw FunctionFailure(status, error.hint()->toUtf8(), error.message());
        }
        throw;
    }
}

}  // namespace zelmo::gateway
