/*
 * Reads one string member of a JSON body, treating arrays, scalars and null as if it were missing.
 */
#include "functions/function_body.h"

namespace zelmo::gateway {

QString FunctionBody::text(const Json& body, const char* key) {
    if (!body.is_object()) {
        return {};
    }
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get_ref<const std::string&>()) : QString();
}

}  // namespace zelmo::gateway
