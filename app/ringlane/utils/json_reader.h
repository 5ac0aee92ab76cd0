#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// Strict field access for received frames. A missing or null key reads as absent; a key holding
// another JSON type than the one asked for throws VertoParseError naming the key (never its value,
// which may be a secret).
class JsonReader {
public:
    static std::optional<QString> text(const Json& object, const char* key);
    static std::optional<qint64> integer(const Json& object, const char* key);
    static std::optional<bool> boolean(const Json& object, const char* key);
    // Null when absent or null.
    static const Json* object(const Json& object, const char* key);
    static const Json* list(const Json& object, const char* key);

    static QString requireText(const Json& object, const char* key);
    static const Json& requireObject(const Json& value, const char* what);
};

}  // namespace zelmo::ringlane
