/*
 * Turns each call-log operation into one SQL call of an internal database procedure and returns
 * the procedure's JSON. The methods that act for a caller build their SQL and parameters and pass
 * them to run, which opens a transaction as that caller, commits it and translates refusals into
 * FunctionFailure. applyEvent is the exception: it works inside a transaction its caller already
 * holds.
 */
#include "calls/call_log_store.h"

#include "db/db_error.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// An absent value stays absent and reaches the procedure as SQL null, which differs from an empty
// text.
std::optional<QByteArray> bytes(const std::optional<QString>& value) {
    return value ? std::optional(value->toUtf8()) : std::nullopt;
}

// The HTTP status of a refusal the call procedures raise (their hint is the machine code).
int refusalStatus(const DbError& error) {
    // Zero means the error is not a refusal. The hint is required because PostgreSQL raises codes
    // such as 42501 (insufficient privilege) itself; without a hint such an error stays a DbError,
    // with one it becomes a 403.
    if (!error.hint() || error.hint()->isEmpty()) {
        return 0;
    }
    if (error.code() == QLatin1String("42501")) {
        return 403;
    }
    if (error.code() == QLatin1String("P0002")) {
        return 404;
    }
    if (error.code() == QLatin1String("55000")) {
        return 409;
    }
    return 0;
}

}  // namespace

Json CallLogStore::run(const Identity& caller, const QString& sql, const SqlParams& params, const HttpRequest* from) {
    try {
        Transaction tx(m_connection, caller, false);
        if (from) {
            // The client has to be described before the statement runs, since the procedure writes
            // its audit entry during that statement.
            tx.describeClient(from->remoteAddress, from->header("user-agent"));
        }
        const PgResult result = tx.exec(sql, params);
        // No row and SQL null both become the JSON text null, so the parser below gets valid input
        // for procedures that return nothing.
        const QByteArray value = result.rows() > 0 && !result.isNull(0, 0) ? result.bytes(0, 0) : QByteArray("null");
        tx.commit();
        // Parsing runs with exceptions off: text that is not JSON gives a discarded value instead
        // of an exception after the work has been committed.
        return Json::parse(value.begin(), value.end(), nullptr, false);
    } catch (const DbError& error) {
        if (const int status = refusalStatus(error)) {
            throw FunctionFailure(status, error.hint()->toUtf8(), error.message());
        }
        throw;
    }
}

Json CallLogStore::softphoneLine(const Identity& caller) {
    return run(caller, QStringLiteral("select internal.softphone_line()"), {});
}

Json CallLogStore::registerOutbound(const Identity& caller, const QString& clientCallId, const QString& toNumber,
                                    const std::optional<QString>& fromNumber) {
    SqlParams params;
    // Each add stores a value and returns the marker that stands for it, so the SQL text carries
    // markers and the values travel separately.
    const QString sql = QStringLiteral("select internal.register_outbound_intent(%1::uuid, %2, %3)")
                            .arg(params.add(clientCallId), params.add(toNumber), params.add(bytes(fromNumber)));
    return run(caller, sql, params);
}

Json CallLogStore::registerInbound(const Identity& caller, const InboundInvite& invite) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.register_inbound_invite(%1, %2, %3, %4, %5, %6)")
                            .arg(params.add(invite.callId), params.add(invite.sessionId),
                                 params.add(bytes(invite.callControlId)), params.add(bytes(invite.legId)),
                                 params.add(invite.fromNumber), params.add(invite.toNumber));
    return run(caller, sql, params);
}

Json CallLogStore::callForAction(const Identity& caller, const QString& callLogId, bool adminsToo) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.call_for_action(%1::uuid, %2::boolean)")
                            .arg(params.add(callLogId), params.add(adminsToo ? QStringLiteral("true") : QStringLiteral("false")));
    return run(caller, sql, params);
}

void CallLogStore::markVoicemail(const Identity& caller, const QString& callLogId) {
    SqlParams params;
    // run takes params by reference, so the id added while the SQL argument is built is there when
    // run reads them.
    run(caller, QStringLiteral("select internal.mark_voicemail(%1::uuid)").arg(params.add(callLogId)), params);
}

void CallLogStore::close(const Identity& caller, const QString& callLogId, const std::optional<QDateTime>& answeredAt,
                         const QString& statusSeen, bool fromLiveBoard, const HttpRequest& from) {
    SqlParams params;
    const QString id = params.add(callLogId);
    // The time is sent as ISO 8601 text with milliseconds and cast in the SQL; a call with no
    // known answer time passes null.
    const QString answered = params.add(answeredAt ? std::optional(answeredAt->toString(Qt::ISODateWithMs).toUtf8()) : std::nullopt);
    const QString seen = params.add(statusSeen);
    const QString board = params.add(fromLiveBoard ? QStringLiteral("true") : QStringLiteral("false"));
    run(caller, QStringLiteral("select internal.end_call(%1::uuid, %2::timestamptz, %3::text, %4::boolean)").arg(id, answered, seen, board),
        params, &from);
}

// Neither commits nor translates errors: the owner of tx does the commit, and a DbError reaches it
// unchanged.
void CallLogStore::applyEvent(Transaction& tx, const Json& event) {
    SqlParams params;
    tx.exec(QStringLiteral("select internal.apply_call_event(%1::jsonb)").arg(params.add(QString::fromStdString(event.dump()))),
            params);
}

}  // namespace zelmo::gateway
