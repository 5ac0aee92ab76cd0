/*
 * Prepares two pieces of the debug report: a reduced copy of the connection's configuration, and
 * the user name fragment cut out of a candidate line.
 */
#include "ringlane/utils/stats/stat_parsing_helpers.h"

#include <QRegularExpression>

namespace zelmo::ringlane {

Json StatParsingHelpers::getPeerConfiguration(const Json& configuration) {
    Json iceServers = Json::array();
    // The key is checked before it is indexed because a const Json must not be indexed by a
    // missing key; without a list the result has an empty iceServers.
    if (configuration.is_object() && configuration.contains("iceServers") && configuration["iceServers"].is_array()) {
        for (const Json& server : configuration["iceServers"]) {
            if (!server.is_object()) {
                continue;
            }
            // The media peer writes the URLs under "urls", as a text or a list.
            const Json urls = server.value("urls", Json());
            // Built from chosen keys instead of copied, so a credential or an unknown key stays
            // out.
            Json entry;
            entry["urls"] = urls.is_string() ? Json::array({urls}) : urls;
            const Json username = server.value("username", Json());
            entry["username"] = username.is_string() ? username : Json("");
            iceServers.push_back(std::move(entry));
        }
    }
    Json result;
    // These settings are constants, not read from the given configuration.
    result["bundlePolicy"] = "max-compat";
    result["encodedInsertableStreams"] = false;
    result["iceCandidatePoolSize"] = 0;
    result["iceServers"] = std::move(iceServers);
    result["iceTransportPolicy"] = "all";
    result["rtcpMuxPolicy"] = "require";
    return result;
}

std::optional<QString> StatParsingHelpers::parseUsernameFragment(const QString& candidate) {
    if (candidate.isEmpty()) {
        return std::nullopt;
    }
    // From "ufrag abcd network-id 1" the capture is "abcd"; being static, the pattern is compiled
    // once.
    static const QRegularExpression ufrag(QStringLiteral("ufrag\\s+(\\w+)"));
    const QRegularExpressionMatch match = ufrag.match(candidate);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

}  // namespace zelmo::ringlane
