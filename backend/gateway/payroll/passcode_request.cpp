/*
 * Reads single fields from a passcode request's JSON body and treats unusable input as absent.
 */
#include "payroll/passcode_request.h"

namespace zelmo::gateway {

QString PasscodeRequest::text(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<QString> PasscodeRequest::email(const Json& body) {
    const QString email = text(body, "email").trimmed();
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    const bool plain = std::none_of(email.begin(), email.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
    // Exactly one @ with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c" do not.
    if (at <= 0 || at != email.lastIndexOf(QLatin1Char('@')) || at == email.size() - 1 || email.size() > 254 || !plain) {
        return std::nullopt;
    }
    return email;
}

}  // namespace zelmo::gateway
