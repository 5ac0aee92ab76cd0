#pragma once

#include <base/json.h>

#include <QString>

#include <optional>
#include <string>

namespace zelmo::gateway {

// One Phoenix channel message. Serializer 1.0.0 writes it as an object {topic, event, payload, ref}
// (the server never sends join_ref); 2.0.0 as an array [join_ref, ref, topic, event, payload] both
// ways. A socket picks one version with `vsn` in its URL.
struct PhoenixFrame {
    enum class Version { V1, V2 };

    Json joinRef;  // the channel's join ref, or null
    Json ref;      // the request's ref; null on pushes
    QString topic;
    std::string event;
    Json payload = Json::object();

    // "1.0.0" (also the default when absent) or "2.0.0"; nothing for any other value.
    static std::optional<Version> version(const QString& vsn);
    // Nothing when the text is not a frame of that version.
    static std::optional<PhoenixFrame> parse(const QString& text, Version version);
    QString encode(Version version) const;
    // The frame with `payloadText`, JSON text, as its payload in place of `payload`: a push written
    // once for many sockets is not built and serialized again for each.
    QString encode(Version version, const std::string& payloadText) const;
};

}  // namespace zelmo::gateway
