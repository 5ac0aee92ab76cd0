/*
 * Reads push metadata strictly by type but leniently by presence: a missing or null key is
 * accepted, a value of the wrong type throws.
 */
#include "ringlane/model/push_meta_data.h"

#include <stdexcept>

namespace zelmo::ringlane {
namespace {

// Folds a missing key and a null one into nullptr. The pointer refers into the given json and is
// valid only as long as that lives.
const Json* present(const Json& json, const char* key) {
    const auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

std::optional<QString> textAt(const Json& json, const char* key) {
    const Json* value = present(json, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw std::invalid_argument(std::string("push metadata: ") + key + " is not text");
    }
    return QString::fromStdString(value->get<std::string>());
}

// Absent or null reads as false; the number 1 or the text "true" throws instead of being
// converted.
bool flagAt(const Json& json, const char* key) {
    const Json* value = present(json, key);
    if (value && !value->is_boolean()) {
        throw std::invalid_argument(std::string("push metadata: ") + key + " is not a bool");
    }
    return value && value->get<bool>();
}

}  // namespace

PushMetaData PushMetaData::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw std::invalid_argument("push metadata is not an object");
    }
    // The values are matched to the fields by position, so their order must follow the struct's
    // declaration.
    return PushMetaData{textAt(json, "caller_name"), textAt(json, "caller_number"), textAt(json, "call_id"),
                        textAt(json, "voice_sdk_id"), flagAt(json, "isAnswer"), flagAt(json, "isDecline")};
}

}  // namespace zelmo::ringlane
