/*
 * Reads the loosely shaped data map of a push and turns it into what the incoming-call screen
 * needs. Lookups go through firstOf, which tries several key names in order of preference, and
 * textOf, which makes text of whatever value it finds. Data that is not a JSON object is tolerated
 * throughout: it is no call push, stores nothing, and still gives a call with fallback texts.
 */
#include "core/push/call_push.h"

#include "ringlane/telnyx_client.h"

#include "base/clock.h"

#include <QLoggingCategory>

#include <initializer_list>
#include <stdexcept>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcPush, "zelmo.push")

// The value under `key` as text: a text as it is, any other value in its JSON form; none when the
// key is missing or null.
std::optional<QString> textOf(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) {
        return std::nullopt;
    }
    // A number 42 becomes "42", so ids and phone numbers may arrive as either type.
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// The order of the keys is their priority. An empty text counts as found: with "type" set to "", a
// filled "event_type" is not looked at.
std::optional<QString> firstOf(const Json& data, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto text = textOf(data, key)) {
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace

bool CallPush::isCallPush(const Json& data) {
    if (!data.is_object()) {
        return false;
    }
    const QString type = firstOf(data, {"type", "event_type"}).value_or(QString()).toLower();
    // Any type containing "call" matches, "incoming_call" as well as "callback". For
    // "voice_sdk_id" the key alone is enough, even with a null value.
    return type.contains(QLatin1String("call")) || data.contains("voice_sdk_id");
}

bool CallPush::storeTelnyxPush(const Json& data, bool accept, bool decline) {
    const auto metadata = data.is_object() ? data.find("metadata") : data.end();
    // The object check comes first again because the iterator may only be compared and read when
    // data is an object.
    if (!data.is_object() || metadata == data.end() || !metadata->is_string()) {
        return false;
    }
    try {
        // The whole data map is handed over, not just its metadata. Only std::invalid_argument is
        // handled here; any other exception reaches the caller.
        ringlane::TelnyxClient::setPushMetaData(data, accept, decline);
    } catch (const std::invalid_argument& error) {
        // The call still rings; only the telephony client's push path has nothing to go on.
        qCWarning(lcPush) << "Call push metadata left out:" << error.what();
        return false;
    }
    return true;
}

QString CallPush::callId(const Json& data, const std::optional<QString>& messageId, const Clock& clock) {
    if (auto id = data.is_object() ? firstOf(data, {"call_id", "call_control_id", "voice_sdk_id"}) : std::nullopt) {
        return *id;
    }
    // The time fallback differs from one call to the next, so take the id once per push and keep
    // it.
    return messageId.value_or(QString::number(clock.now().toMSecsSinceEpoch()));
}

NativeIncomingCall CallPush::incomingCall(const PushMessage& message, const Clock& clock) {
    const Json& data = message.data;
    // Replacing other data with an empty object keeps `extra` an object in every case.
    const Json fields = data.is_object() ? data : Json::object();
    NativeIncomingCall call;
    call.id = callId(fields, message.messageId, clock);
    // The fallback covers a missing or null name; an empty one is kept as it is.
    call.callerName = firstOf(fields, {"caller_name", "from_name"}).value_or(QStringLiteral("Incoming call"));
    call.handle = firstOf(fields, {"caller_number", "from", "caller_id_number"}).value_or(QStringLiteral("Unknown number"));
    call.extra = fields;
    return call;
}

}  // namespace zelmo
