#pragma once

#include "functions/function_failure.h"

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// The id of a record a function acts on. A missing or malformed id is refused with the same failure
// as an unknown or unreadable one, so callers cannot tell which records exist.
class RecordId {
public:
    // Throws notFound(kind) for an id that is not a UUID.
    static QString from(const Json& body, const char* key, const QString& kind);
    // 404 "<kind> not found." with the code "not_found".
    static FunctionFailure notFound(const QString& kind);
};

}  // namespace zelmo::gateway
