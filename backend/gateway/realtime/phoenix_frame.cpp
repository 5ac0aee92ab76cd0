/*
 * Translates between the text on a socket and a PhoenixFrame, in either serializer's layout. The
 * version is settled once from the URL, and parse and encode then take it on each call. Refs stay
 * JSON values throughout, so a reply repeats a client's ref with the type it was sent in, number
 * or string.
 */
#include "realtime/phoenix_frame.h"

#include "http/json_text.h"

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
    const Json json = JsonText::parse(text.toUtf8());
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
    // Covers both layouts: a field missing from a 1.0.0 object was read as null above, so it is
    // refused here.
    if (!topic.is_string() || !event.is_string()) {
        return std::nullopt;
    }
    frame.topic = QString::fromStdString(topic.get<std::string>());
    frame.event = event.get<std::string>();
    return frame;
}

QString PhoenixFrame::encode(Version version) const { return encode(version, payload.dump()); }

QString PhoenixFrame::encode(Version version, const std::string& payloadText) const {
    const std::string topicText = Json(topic.toStdString()).dump();
    const std::string eventText = Json(event).dump();
    std::string text;
    // The 64 bytes are room for punctuation and refs; longer refs only make the string grow.
    text.reserve(payloadText.size() + topicText.size() + eventText.size() + 64);
    if (version == Version::V2) {
        // With refs "1" and "2", topic "room", event "phx_reply" and an empty payload this gives
        // ["1","2","room","phx_reply",{}].
        text += '[' + joinRef.dump() + ',' + ref.dump() + ',' + topicText + ',' + eventText + ',';
        text += payloadText;
        text += ']';
    } else {
        text += R"({"topic":)" + topicText + R"(,"event":)" + eventText + R"(,"payload":)";
        text += payloadText;
        text += R"(,"ref":)" + ref.dump() + '}';
    }
    return QString::fromStdString(text);
}

}  // namespace zelmo::gateway
