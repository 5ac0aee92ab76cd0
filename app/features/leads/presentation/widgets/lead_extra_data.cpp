/*
 * Turns a JSON object into "key: value" text, either as separate lines or as one joined string.
 * Both ways share appendLine for the format, and anything but an object gives an empty result.
 */
#include "features/leads/presentation/widgets/lead_extra_data.h"

namespace zelmo {
namespace {

// Appends one entry's line in UTF-8. Lines are put together in UTF-8 and decoded once: tables show
// them on thousands of rows.
void appendLine(std::string& out, const std::string& key, const Json& value) {
    // The key is written even for a null: {"City": "Oslo", "Age": 41, "Fax": null} gives "City:
    // Oslo", "Age: 41" and "Fax: ".
    out.append(key).append(": ");
    if (value.is_string()) {
        out.append(value.get_ref<const std::string&>());
    } else if (!value.is_null()) {
        out.append(value.dump());
    }
}

QString decoded(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QStringList LeadExtraData::lines(const Json& extraData, std::optional<int> limit) {
    QStringList lines;
    if (!extraData.is_object()) {
        return lines;
    }
    std::string line;
    for (const auto& [key, value] : extraData.items()) {
        if (limit && lines.size() >= *limit) {
            break;
        }
        line.clear();
        appendLine(line, key, value);
        lines.append(decoded(line));
    }
    return lines;
}

QString LeadExtraData::joined(const Json& extraData, int limit, std::string_view separator) {
    if (!extraData.is_object()) {
        return QString();
    }
    std::string text;
    int count = 0;
    for (const auto& [key, value] : extraData.items()) {
        // A limit of 0 gives an empty text. A negative one is never reached and joins all entries,
        // whereas lines() returns none for it.
        if (count == limit) {
            break;
        }
        if (count++ > 0) {
            text.append(separator);
        }
        appendLine(text, key, value);
    }
    return decoded(text);
}

}  // namespace zelmo
