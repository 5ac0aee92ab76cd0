/*
 * Reads typed members from the JSON body of a call request and refuses bad ones with a
 * FunctionFailure that names the member. The getters build on text, which separates absent from
 * wrongly typed, and then add their own format check; flag reads its boolean directly. Required
 * getters treat absence as a refusal, optional ones return nothing.
 */
#include "calls/call_request.h"

#include "functions/function_failure.h"
#include "records/phone_number_check.h"

#include <QRegularExpression>

namespace zelmo::gateway {

// The first character must be a letter or digit and at most 127 more may follow, so "a:1" fits
// while "-a" and the empty text do not.
bool CallRequest::isProviderId(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9:._-]{0,127}$"));
    return pattern.match(text).hasMatch();
}

bool CallRequest::isUuid(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

std::optional<QDateTime> CallRequest::parseTimestamp(const QString& text) {
    if (text.size() > 40) {
        return std::nullopt;
    }
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) {
        return std::nullopt;
    }
    // Text without an offset is parsed as local time. Relabelling it as UTC keeps the clock
    // reading, so 10:00 stays 10:00 UTC whatever the server's zone, while 10:00+02:00 becomes
    // 08:00 UTC below.
    if (at.timeSpec() == Qt::LocalTime) {
        at.setTimeSpec(Qt::UTC);
    }
    return at.toUTC();
}

std::optional<QString> CallRequest::text(const char* key) const {
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        refuse(key, QStringLiteral("text"));
    }
    return QString::fromStdString(it->get<std::string>());
}

void CallRequest::refuse(const char* key, const QString& expected) {
    // For the key "to_number" the code is "invalid_to_number". This always throws, which is why
    // the getters may dereference their value right after a check that calls it.
    throw FunctionFailure::badInput(QByteArray("invalid_") + key, QStringLiteral("\"%1\" must be %2.").arg(QLatin1String(key), expected));
}

bool CallRequest::flag(const char* key) const {
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null()) {
        return false;
    }
    // The text "true" and the number 1 are refused, not converted.
    if (!it->is_boolean()) {
        refuse(key, QStringLiteral("true or false"));
    }
    return it->get<bool>();
}

QString CallRequest::uuid(const char* key) const {
    const auto value = text(key);
    if (!value || !isUuid(*value)) {
        refuse(key, QStringLiteral("a UUID"));
    }
    return *value;
}

QString CallRequest::phone(const char* key) const {
    const auto value = optionalPhone(key);
    // Empty text arrives here as absent and is refused. A number in E.164 form must also be
    // dialable, a check optionalPhone does not make.
    if (!value || !PhoneNumberCheck::isDialable(*value)) {
        refuse(key, QStringLiteral("a dialable phone number in E.164 form"));
    }
    return *value;
}

std::optional<QString> CallRequest::optionalPhone(const char* key) const {
    const auto value = text(key);
    // Empty text counts as no number here, whereas optionalProviderId refuses an empty id because
    // its pattern needs a character.
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    if (!PhoneNumberCheck::isE164(*value)) {
        refuse(key, QStringLiteral("a phone number in E.164 form"));
    }
    return value;
}

QString CallRequest::providerId(const char* key) const {
    const auto value = optionalProviderId(key);
    if (!value) {
        refuse(key, QStringLiteral("a call id"));
    }
    return *value;
}

std::optional<QString> CallRequest::optionalProviderId(const char* key) const {
    const auto value = text(key);
    if (value && !isProviderId(*value)) {
        refuse(key, QStringLiteral("a call id"));
    }
    return value;
}

std::optional<QDateTime> CallRequest::optionalTimestamp(const char* key) const {
    const auto value = text(key);
    if (!value) {
        return std::nullopt;
    }
    const auto at = parseTimestamp(*value);
    if (!at) {
        refuse(key, QStringLiteral("an ISO 8601 time"));
    }
    return at;
}

}  // namespace zelmo::gateway
