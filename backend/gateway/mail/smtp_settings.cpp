/*
 * Loads the outgoing mail settings, taking the most recently updated row should the table hold
 * several.
 */
#include "mail/smtp_settings.h"

#include "db/transaction.h"

namespace zelmo::gateway {

std::optional<SmtpSettings> SmtpSettings::load(PgConnection& connection) {
    Transaction tx(connection, Identity::service(), true);
    const PgResult row = tx.exec(QStringLiteral(
        "select host, port, username, encryption, from_name, from_email, coalesce(reply_to, ''), is_active "
        "from public.smtp_settings order by updated_at desc limit 1"));
    tx.commit();
    if (row.rows() == 0) {
        return std::nullopt;
    }
    // The values follow both the select's columns and the struct's fields, so the three orders
    // must change together. The encryption word is not trimmed and is later compared exactly.
    return SmtpSettings{row.text(0, 0).trimmed(), int(row.integer(0, 1)), row.text(0, 2).trimmed(), row.text(0, 3),
                        row.text(0, 4).trimmed(), row.text(0, 5).trimmed(), row.text(0, 6).trimmed(), row.boolean(0, 7)};
}

}  // namespace zelmo::gateway
