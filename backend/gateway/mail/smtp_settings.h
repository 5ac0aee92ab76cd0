#pragma once

#include "db/pg_connection.h"

#include <QString>

#include <optional>

namespace zelmo::gateway {

// The one row of public.smtp_settings. The password is not here: it is the SMTP_PASSWORD secret.
struct SmtpSettings {
    QString host;
    int port = 587;
    QString username;
    QString encryption;  // "tls" (STARTTLS), "ssl" (TLS from the start) or "none"
    QString fromName;
    QString fromEmail;
    QString replyTo;
    bool isActive = false;

    // Reads the row in a short transaction of its own; nothing when the table has no row.
    static std::optional<SmtpSettings> load(PgConnection& connection);
};

}  // namespace zelmo::gateway
