#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "db/transaction.h"
#include "http/http_request.h"

#include <base/json.h>

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// The parameters of an inbound invite the softphone registers.
struct InboundInvite {
    QString callId;
    QString sessionId;
    std::optional<QString> callControlId;
    std::optional<QString> legId;
    QString fromNumber;  // E.164, or empty when the caller's number is unknown
    QString toNumber;
};

// The call-log work of the softphone's functions, done by the database's internal call procedures
// as the caller (each call its own short transaction, never held across a wait). A refusal the
// procedure raises (caller inactive, not theirs, on the do-not-call list, ...) is thrown as a
// FunctionFailure with the procedure's text and code.
class CallLogStore {
public:
    explicit CallLogStore(PgConnection& connection) : m_connection(connection) {}

    // {"credential_id", "caller_id_name", "caller_id_number", "can_receive_inbound"}
    Json softphoneLine(const Identity& caller);
    // The reply of "register-outbound-intent"; the same row for a repeated client call id.
    Json registerOutbound(const Identity& caller, const QString& clientCallId, const QString& toNumber,
                          const std::optional<QString>& fromNumber);
    // The reply of "register-inbound-invite"; the same row for a repeated invite.
    Json registerInbound(const Identity& caller, const InboundInvite& invite);
    // {"open", "call_control_id", "status"} of a call the caller may act on (their own; any with
    // adminsToo for admins).
    Json callForAction(const Identity& caller, const QString& callLogId, bool adminsToo);
    void markVoicemail(const Identity& caller, const QString& callLogId);
    // Closes the call log unless it has ended already, and records a supervisor's ending of someone
    // else's call, or of any call ended from the live board, that was `statusSeen` when they asked,
    // even when the provider's event closed it first.
    void close(const Identity& caller, const QString& callLogId, const std::optional<QDateTime>& answeredAt,
               const QString& statusSeen, bool fromLiveBoard, const HttpRequest& from);
    // Moves the call log a provider event names forward (see VoiceWebhookFunction for the event).
    static void applyEvent(Transaction& tx, const Json& event);

private:
    // `from`, when given, is the request whose address and agent an audit entry records.
    Json run(const Identity& caller, const QString& sql, const SqlParams& params, const HttpRequest* from = nullptr);

    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
