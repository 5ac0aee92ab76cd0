#pragma once

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// Reads the fields of a member payment request body. A missing or malformed field is a 400
// FunctionFailure with the sentence people read.
class MembershipBody {
public:
    explicit MembershipBody(const Json& body) : m_body(body) {}

    // An id in UUID form.
    QString id(const char* key) const;
    QString text(const char* key) const;
    // Null or text.
    std::optional<QString> optionalText(const char* key) const;
    // A finite number, as its shortest round-trip text (so "499.5" stays exactly 499.5).
    QString amount(const char* key) const;

private:
    const Json& m_body;
};

}  // namespace zelmo::gateway
