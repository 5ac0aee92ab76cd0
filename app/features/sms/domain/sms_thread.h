#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One conversation between a company number and an outside number: a row of "sms_threads" with the
// contact embedded under "contact". The backend keeps the preview, the time and the unread count.
struct SmsThread {
    QString id;
    QString ourNumber;      // the company number the conversation runs on
    QString contactNumber;  // the outside party
    std::optional<QString> contactName;
    std::optional<QDateTime> lastMessageAt;  // local time
    std::optional<QString> lastMessagePreview;
    qint64 unreadCount = 0;
    // The contact replied STOP or is on the do-not-call list: either way nothing may be sent, and
    // this one flag is what every screen locks or marks the conversation by.
    bool optedOut = false;

    // Throws RowTypeError for a row without a text id, our number or contact number, or with a
    // column (or embed) of the wrong JSON type.
    static SmsThread fromMap(const Json& row);

    bool operator==(const SmsThread&) const = default;
};

}  // namespace zelmo
