/*
 * Reads typed fields out of parsed JSON and turns each mismatch into a VertoParseError. The
 * optional readers share member(), which folds null into absent, and then check the type before
 * converting; requireText builds on text() and throws for an absent value as well.
 */
#include "ringlane/utils/json_reader.h"

#include "ringlane/utils/verto_parse_error.h"

#include <cstdint>
#include <limits>

namespace zelmo::ringlane {
namespace {

// The pointer leads into the caller's object and is valid only as long as that object lives
// unchanged. On a value that is not an object find() returns end(), so the field reads as absent;
// requireObject is the check for that.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw VertoParseError(std::string("\"") + key + "\" is not " + expected);
}

}  // namespace

std::optional<QString> JsonReader::text(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a text");
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<qint64> JsonReader::integer(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    // Unsigned values are tested first because is_number_integer is also true for them and
    // converting one above the signed maximum would wrap. So 9223372036854775808 throws, 42 passes
    // here, -5 goes to the signed path below, and 1.0 is refused as a float.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            wrongType(key, "an integer in range");
        }
        return static_cast<qint64>(number);
    }
    if (!value->is_number_integer()) {
        wrongType(key, "an integer");
    }
    return value->get<qint64>();
}

std::optional<bool> JsonReader::boolean(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    // No coercion: 0, 1 and "true" all throw.
    if (!value->is_boolean()) {
        wrongType(key, "a boolean");
    }
    return value->get<bool>();
}

const Json* JsonReader::object(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value && !value->is_object()) {
        wrongType(key, "an object");
    }
    return value;
}

const Json* JsonReader::list(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value && !value->is_array()) {
        wrongType(key, "a list");
    }
    return value;
}

QString JsonReader::requireText(const Json& object, const char* key) {
    auto value = text(object, key);
    // A null value counts as missing here, while an empty string passes.
    if (!value) {
        throw VertoParseError(std::string("\"") + key + "\" is required");
    }
    return *value;
}

// Returns the same reference it was given, so the check can wrap an argument in place; the result
// lives no longer than the value.
const Json& JsonReader::requireObject(const Json& value, const char* what) {
    if (!value.is_object()) {
        throw VertoParseError(std::string(what) + " is not an object");
    }
    return value;
}

}  // namespace zelmo::ringlane
