#pragma once

#include "db/pg_connection.h"
#include "messaging/outgoing_sms.h"
#include "messaging/prepared_sms.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo::gateway {

// The database side of sending text messages. Each call is one short transaction as the service, so
// nothing is held across a wait for the provider, and each writes all of its rows or none.
class SmsStore {
public:
    struct Stored {
        enum class Kind { blocked, noSender, scheduled, ready };
        Kind kind = Kind::ready;
        QString reason;     // why it was blocked
        PreparedSms sms;    // the stored row (scheduled or ready)
    };

    explicit SmsStore(PgConnection& connection) : m_connection(connection) {}

    // The user's role ("super_admin", "admin", "agent", "member"); empty for an unknown or inactive one.
    QString roleOf(const QString& userId);
    // Checks the recipient and the sender (FunctionFailure 403 for a number the user may not use),
    // finds or makes the conversation and writes the message: 'scheduled' for a later time, else
    // 'sending'. A blocked recipient or a missing sender writes nothing.
    Stored store(const OutgoingSms& sms);
    // The provider took the message: its id, and the parts and cost it counted when it said.
    void accept(const QString& logId, const QString& providerId, std::optional<int> parts, std::optional<QString> cost);
    // The message ended before the provider took it ('rejected' or 'delivery_failed') and why.
    void fail(const QString& logId, const QString& status, const QString& reason);
    // Scheduled messages due at `now`, at most `limit`, moved to 'sending' (a blocked recipient's to
    // 'rejected' with the reason instead) and shown as their conversation's latest.
    std::vector<PreparedSms> claimDue(const QDateTime& now, int limit);
    // At start: messages a stop cut off before the provider answered end 'delivery_failed'. Returns
    // how many.
    long long failInterrupted();

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
