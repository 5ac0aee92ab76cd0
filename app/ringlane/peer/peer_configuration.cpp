/*
 * Builds the JSON that a peer connection is created and negotiated with, plus a log line about its
 * ICE servers. The connection JSON and the log line both take their list from servers(), so the
 * log names the servers really asked for.
 */
#include "ringlane/peer/peer_configuration.h"

#include "ringlane/model/default_config.h"

#include <QStringList>

namespace zelmo::ringlane {

QList<TxIceServer> PeerConfiguration::servers() const {
    return m_iceServers.isEmpty() ? DefaultConfig::defaultProdIceServers() : m_iceServers;
}

Json PeerConfiguration::connection() const {
    Json list = Json::array();
    for (const TxIceServer& server : servers()) {
        list.push_back(server.toJson());
    }
    Json configuration;
    configuration["iceServers"] = std::move(list);
    configuration["sdpSemantics"] = "plan-b";
    return configuration;
}

Json PeerConfiguration::offerConstraints() {
    Json mandatory;
    mandatory["OfferToReceiveAudio"] = true;
    mandatory["OfferToReceiveVideo"] = false;
    Json constraints;
    constraints["mandatory"] = std::move(mandatory);
    constraints["optional"] = Json::array({Json{{"DtlsSrtpKeyAgreement", true}}});
    return constraints;
}

Json PeerConfiguration::userMedia() const {
    Json constraints;
    constraints["audio"] = m_audioConstraints.value_or(AudioConstraints{}).toMap();
    constraints["video"] = false;
    return constraints;
}

QString PeerConfiguration::iceServerSummary() const {
    QStringList urls;
    for (const TxIceServer& server : servers()) {
        // A server without addresses adds an empty string, so the count still matches the server
        // list: two servers of which the second has none give "(2): stun:a, ".
        urls << (server.urls.isEmpty() ? QString() : server.urls.first());
    }
    return QStringLiteral("(%1): %2").arg(urls.size()).arg(urls.join(QStringLiteral(", ")));
}

}  // namespace zelmo::ringlane
