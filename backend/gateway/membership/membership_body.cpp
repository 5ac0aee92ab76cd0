/*
 * Reads typed fields from a JSON body, throwing a bad-input failure for a wrong type. A body that
 * is not an object counts as having no fields: optionalText() then returns nothing and the other
 * readers throw.
 */
#include "membership/membership_body.h"

#include "functions/function_failure.h"

#include <QUuid>

#include <cmath>

namespace zelmo::gateway {
namespace {

FunctionFailure unsupported() {
    return FunctionFailure::badInput("bad_request", QStringLiteral("That request is not supported."));
}

}  // namespace

QString MembershipBody::id(const char* key) const {
    const QString value = text(key);
    // QUuid also accepts the form in braces, which has 38 characters; the length check leaves the
    // plain 36-character one. The nil UUID is refused as well.
    if (value.size() != 36 || QUuid::fromString(value).isNull()) {
        throw unsupported();
    }
    return value.toLower();
}

QString MembershipBody::text(const char* key) const {
    const Json value = m_body.is_object() ? m_body.value(key, Json()) : Json();
    if (!value.is_string()) {
        throw unsupported();
    }
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> MembershipBody::optionalText(const char* key) const {
    if (!m_body.is_object() || m_body.value(key, Json()).is_null()) {
        return std::nullopt;
    }
    return text(key);
}

QString MembershipBody::amount(const char* key) const {
    const Json value = m_body.is_object() ? m_body.value(key, Json()) : Json();
    // A number sent as a string, such as "12", is refused too.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Enter a number."));
    }
    return QString::fromStdString(value.dump());
}

}  // namespace zelmo::gateway
