// Realtime socket frames in both serializer versions: the frame itself, then what a session reads of
// a join (access token, postgres_changes bindings) or a token update, and the reply written back.
// Input: one byte choosing the version, then the frame text.
#include "fuzz_support.h"

#include "auth/jwt.h"
#include "realtime/binding.h"
#include "realtime/phoenix_frame.h"

using namespace zelmo;
using namespace zelmo::gateway;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto version = data[0] % 2 == 0 ? PhoenixFrame::Version::V1 : PhoenixFrame::Version::V2;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    (void)PhoenixFrame::version(text.left(8));
    const std::optional<PhoenixFrame> frame = PhoenixFrame::parse(text, version);
    if (!frame) {
        return 0;
    }
    (void)frame->encode(version);
    const Json& payload = frame->payload.is_object() ? frame->payload : Json::object();
    const Json token = payload.value("access_token", Json());
    if (token.is_string()) {
        const auto outcome = fuzzing::keys().authenticator.identityFromToken(QByteArray::fromStdString(token.get<std::string>()));
        fuzzing::require(!outcome.identity || outcome.failure == RequestAuthenticator::Failure::None, "identity with a failure");
    }
    const Json config = payload.value("config", Json::object());
    const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    Json response = Json::array();
    for (const Json& entry : changes.is_array() ? changes : Json::array()) {
        std::optional<Binding> binding = Binding::fromConfig(entry);
        if (!binding) {
            continue;
        }
        binding->assignId();
        Json echoed = entry;
        echoed["id"] = binding->id;
        response.push_back(echoed);
    }
    const PhoenixFrame reply{frame->joinRef, frame->ref, frame->topic, "phx_reply",
                             Json{{"status", "ok"}, {"response", Json{{"postgres_changes", response}}}}};
    const QString written = reply.encode(version);
    // What the gateway writes, it reads back as the same frame.
    const auto again = PhoenixFrame::parse(written, version);
    fuzzing::require(again && again->topic == frame->topic && again->event == "phx_reply", "reply does not read back");
    return 0;
}
