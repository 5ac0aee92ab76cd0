#pragma once

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// Reading the passcode functions' request bodies: a missing or non-text value reads as empty.
class PasscodeRequest {
public:
    static QString text(const Json& body, const char* key);
    // The trimmed "email", when it looks like one address (and nothing that could add a mail header).
    static std::optional<QString> email(const Json& body);
};

}  // namespace zelmo::gateway
