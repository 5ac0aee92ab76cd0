#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::gateway {

// One text message to send: who sends it, where to and what, as the gateway has checked it.
struct OutgoingSms {
    QString userId;                     // the staff member it is sent for; empty for none
    QString to;                         // E.164
    QString body;
    std::optional<QString> fromNumber;  // asked for; otherwise the sender is chosen
    QStringList mediaUrls;
    std::optional<QDateTime> sendAt;    // stored for later when set
};

}  // namespace zelmo::gateway
