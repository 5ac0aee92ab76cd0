/*
 * Copies JSON with its secrets hidden, so that it can be shown; the input stays as it is.
 * maskSecrets() walks arrays and objects and judges a string by the name of its key.
 */
#include "telephony_sim/provider/secret_mask.h"

namespace zelmo::telsim {
namespace {

constexpr qsizetype kShownTail = 4;
constexpr qsizetype kShortestWithTail = 12;

// Finds the words anywhere in the name and in any case, so "apiKey" and "token_ttl_seconds" both
// count.
bool namesSecret(const std::string& key) {
    const QString name = QString::fromStdString(key).toLower();
    for (const char* word : {"key", "token", "secret", "password", "authorization"}) {
        if (name.contains(QLatin1String(word))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Shows the tail only from 12 characters on: "abcd1234wxyz" gives "****wxyz", while 11 characters
// give just "****".
QString maskedSecret(const QString& value) {
    return value.size() >= kShortestWithTail ? QStringLiteral("****") + value.right(kShownTail)
                                             : QStringLiteral("****");
}

Json maskSecrets(const Json& value) {
    if (value.is_array()) {
        Json result = Json::array();
        for (const Json& item : value) {
            result.push_back(maskSecrets(item));
        }
        return result;
    }
    if (!value.is_object()) {
        return value;
    }
    Json result = Json::object();
    for (const auto& [key, item] : value.items()) {
        // Only strings are masked here, so a number such as token_ttl_seconds stays readable.
        result[key] = namesSecret(key) && item.is_string()
                          ? Json(maskedSecret(QString::fromStdString(item.get<std::string>())).toStdString())
                          : maskSecrets(item);
    }
    return result;
}

}  // namespace zelmo::telsim
