#include "realtime/phoenix_frame.h"

namespace zelmo::gateway {

std::optional<PhoenixFrame::Version> PhoenixFrame::version(const QString& vsn) {
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0")) {
        return Version::V1;
    }
    if (vsn == QLatin1String("2.0.0")) {
        return Version::V2;
    }
    return std::nullopt;
}

std::optional<PhoenixFrame> PhoenixFrame::parse(const QString& text, Version version) {
    const QByteArray bytes = text.toUtf8();
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    PhoenixFrame frame;
    Json topic;
    Json event;
    if (version == Version::V2) {
        if (!json.is_array() || json.size() != 5) {
            return std::nullopt;
        }
        frame.joinRef = json[0];
        frame.ref = json[1];
        topic = json[2];
        event = json[3];
        frame.payload = json[4];
    } else {
        if (!json.is_object()) {
            return std::nullopt;
        }
        frame.joinRef = json.value("join_ref", Json());
        frame.ref = json.value("ref", Json());
        topic = json.value("topic", Json());
        event = json.value("event", Json());
        frame.payload = json.value("payload", Json::object());
    }
    if (!topic.is_string() || !event.is_string()) {
        return std::nullopt;
    }
    frame.topic = QString::fromStdString(topic.get<std::string>());
    frame.event = event.get<std::string>();
    return frame;
}

QString PhoenixFrame::encode(Version version) const {
    const Json json = version == Version::V2
                          ? Json::array({joinRef, ref, topic.toStdString(), event, payload})
                          : Json{{"topic", topic.toStdString()}, {"event", event}, {"payload", payload}, {"ref", ref}};
    return QString::fromStdString(json.dump());
}

}  // namespace zelmo::gateway
