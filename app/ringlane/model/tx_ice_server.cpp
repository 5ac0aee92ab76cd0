/*
 * Gives an ICE server its JSON form, its masked text form and its hash. toJson() carries the user
 * name and credential in clear text, so use toString() for logs.
 */
#include "ringlane/model/tx_ice_server.h"

#include <QHashFunctions>

namespace zelmo::ringlane {

Json TxIceServer::toJson() const {
    Json urlList = Json::array();
    for (const QString& url : urls) {
        urlList.push_back(url.toStdString());
    }
    Json json{{"urls", std::move(urlList)}};
    if (username) {
        json["username"] = username->toStdString();
    }
    if (credential) {
        json["credential"] = credential->toStdString();
    }
    return json;
}

QString TxIceServer::toString() const {
    const auto masked = [](const std::optional<QString>& value) {
        // The fixed mask hides the length as well, yet still shows whether a value is set.
        return value ? QStringLiteral("***") : QStringLiteral("null");
    };
    return QStringLiteral("TxIceServer(urls: [%1], username: %2, credential: %3)")
        .arg(urls.join(QStringLiteral(", ")), masked(username), masked(credential));
}

std::size_t qHash(const TxIceServer& server, std::size_t seed) {
    // Hashing has_value() beside the value keeps an unset text apart from an empty one, as
    // operator== does.
    return qHashMulti(seed, server.urls, server.username.value_or(QString()), server.username.has_value(),
                      server.credential.value_or(QString()), server.credential.has_value());
}

}  // namespace zelmo::ringlane
