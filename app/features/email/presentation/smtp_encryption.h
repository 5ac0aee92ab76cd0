#pragma once

#include <QString>

#include <array>
#include <optional>

namespace zelmo {

// How the mail server is reached: a label for people, the value stored in the settings row and the
// port that usually goes with it.
struct SmtpEncryption {
    QString label;
    QString wire;
    int port;

    static const std::array<SmtpEncryption, 3>& choices();

    // The port text after choosing `wire`: a port that belongs to one of the choices follows the new
    // choice; any other text, a custom port or an invalid one, stays as typed.
    static QString portAfterChoosing(const QString& portText, const QString& wire);
    // The port in `text` (trimmed), when it is a whole number from 1 to 65535.
    static std::optional<int> parsePort(const QString& text);
};

}  // namespace zelmo
