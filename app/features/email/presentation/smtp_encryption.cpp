/*
 * Lists three ways to reach a mail server with their usual ports, and reads or adapts the port
 * text typed beside them.
 */
#include "features/email/presentation/smtp_encryption.h"

namespace zelmo {

const std::array<SmtpEncryption, 3>& SmtpEncryption::choices() {
    static const std::array<SmtpEncryption, 3> choices = {{
        {QStringLiteral("STARTTLS"), QStringLiteral("tls"), 587},
        {QStringLiteral("SSL/TLS"), QStringLiteral("ssl"), 465},
        {QStringLiteral("None"), QStringLiteral("none"), 25},
    }};
    return choices;
}

// With "ssl" chosen, "587" becomes "465" while "2525" stays. An unknown `wire` also leaves the
// text alone, untrimmed.
QString SmtpEncryption::portAfterChoosing(const QString& portText, const QString& wire) {
    const QString typed = portText.trimmed();
    bool usual = false;
    std::optional<int> chosenPort;
    for (const SmtpEncryption& choice : choices()) {
        usual = usual || typed == QString::number(choice.port);
        if (choice.wire == wire) {
            chosenPort = choice.port;
        }
    }
    return usual && chosenPort ? QString::number(*chosenPort) : portText;
}

std::optional<int> SmtpEncryption::parsePort(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Empty text, letters and numbers too large for an int all clear `ok`.
    if (!ok || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

}  // namespace zelmo
