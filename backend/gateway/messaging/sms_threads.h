#pragma once

#include "db/transaction.h"

#include <QString>

#include <optional>

namespace zelmo::gateway {

// Conversations, found by (our number, their number) or made, inside the caller's transaction. A
// new conversation is linked to the contact holding their number.
class SmsThreads {
public:
    struct Thread {
        QString id;
        std::optional<QString> contactId;
    };

    SmsThreads() = delete;

    // For a message we send: held by `userId` when nobody holds it yet. With a `preview`, the
    // conversation shows it as its latest message now (a message stored for later shows nothing yet).
    static Thread outbound(Transaction& tx, const QString& ourNumber, const QString& theirNumber, const QString& userId,
                           const std::optional<QString>& preview);
    // For a message received: a new conversation is held by whoever holds our number; its unread
    // count goes up and it shows the message as its latest.
    static Thread inbound(Transaction& tx, const QString& ourNumber, const QString& theirNumber, const QString& preview);
    // A stored message that goes out now becomes the latest of its conversation.
    static void touch(Transaction& tx, const QString& threadId, const QString& preview);
};

}  // namespace zelmo::gateway
