#pragma once

#include <QString>

namespace zelmo::gateway {

// A plain-text message to one recipient; the sender comes from the outgoing-mail settings.
struct MailMessage {
    QString to;
    QString subject;
    QString text;
};

}  // namespace zelmo::gateway
