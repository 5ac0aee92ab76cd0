/*
 * Turns provider webhook events into call log changes and stored audio, in two stages.
 * prepareEvent does the slow provider work, starting a recording or fetching audio, and leaves
 * fetched audio in the event; handleEvent then writes within the transaction it is given. Both
 * read the payload through normalized, which copies over only values that pass their checks.
 */
#include "calls/voice_webhook_function.h"

#include "calls/call_log_store.h"
#include "calls/call_request.h"
#include "records/phone_number_check.h"

#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace zelmo::gateway {
namespace {

// A key that is absent and one holding null, a number or an object read alike as none, so callers
// need no type checks.
std::optional<QString> text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::optional(QString::fromStdString(it->get<std::string>())) : std::nullopt;
}

// Rewrites an instant in one form with milliseconds, so 10:00:00Z becomes 10:00:00.000Z; text that
// does not parse reads as none.
std::optional<QString> timestamp(const std::optional<QString>& value) {
    const auto at = value ? CallRequest::parseTimestamp(*value) : std::nullopt;
    return at ? std::optional(at->toString(Qt::ISODateWithMs)) : std::nullopt;
}

// The softphone's client state: base64 of {"client_call_id": "<uuid>"}.
std::optional<QString> clientCallId(const std::optional<QString>& clientState) {
    // The size is checked before decoding, which bounds the work: 1024 characters of base64 hold
    // at most 768 bytes.
    if (!clientState || clientState->size() > 1024) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(clientState->toLatin1());
    if (!decoded) {
        return std::nullopt;
    }
    const Json state = Json::parse(decoded.decoded.begin(), decoded.decoded.end(), nullptr, false);
    const auto id = state.is_object() ? text(state, "client_call_id") : std::nullopt;
    // The state comes back from outside, so its id counts only when it has the shape of a UUID.
    return id && CallRequest::isUuid(*id) ? id : std::nullopt;
}

// Tells audio events from call events. Both stages ask it, so they agree on which events carry
// audio; none means an ordinary call event.
std::optional<CallAudioStore::Kind> audioKind(const QString& eventType) {
    if (eventType == QLatin1String("call.recording.saved")) {
        return CallAudioStore::Kind::recording;
    }
    if (eventType == QLatin1String("call.voicemail.saved")) {
        return CallAudioStore::Kind::voicemail;
    }
    return std::nullopt;
}

// Accepts a cause such as "normal_clearing"; one with capitals, digits or spaces, or of 65
// letters, is dropped from the event.
bool isCause(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]{1,64}$"));
    return pattern.match(value).hasMatch();
}

}  // namespace

Json VoiceWebhookFunction::normalized(const WebhookEvent& event) {
    const Json& payload = event.payload;
    Json result{{"event_type", event.type.toStdString()}};
    // Copies a value only if it is present and valid. A bad one leaves just its own key out: an
    // odd "from" does not cost the event its "to".
    const auto keep = [&result](const char* key, const std::optional<QString>& value, const std::function<bool(const QString&)>& valid) {
        if (value && valid(*value)) {
            result[key] = value->toStdString();
        }
    };
    for (const char* key : {"call_control_id", "call_leg_id", "call_session_id"}) {
        keep(key, text(payload, key), CallRequest::isProviderId);
    }
    keep("from", text(payload, "from"), PhoneNumberCheck::isE164);
    keep("to", text(payload, "to"), PhoneNumberCheck::isE164);
    keep("direction", text(payload, "direction"),
         [](const QString& d) { return d == QLatin1String("incoming") || d == QLatin1String("outgoing"); });
    keep("hangup_cause", text(payload, "hangup_cause"), isCause);
    const auto any = [](const QString&) { return true; };
    keep("start_time", timestamp(text(payload, "start_time")), any);
    keep("end_time", timestamp(text(payload, "end_time")), any);
    keep("occurred_at", timestamp(event.occurredAt), any);
    keep("client_call_id", clientCallId(text(payload, "client_state")), any);
    keep("recording_id", text(payload, "recording_id"), CallRequest::isProviderId);
    keep("recording_started_at", timestamp(text(payload, "recording_started_at")), any);
    keep("recording_ended_at", timestamp(text(payload, "recording_ended_at")), any);
    return result;
}

QCoro::Task<> VoiceWebhookFunction::prepareEvent(WebhookEvent& event) {
    const Json call = normalized(event);
    // The setting is asked for last, so only answered calls with a usable id reach that check.
    if (event.type == QLatin1String("call.answered") && call.contains("call_control_id") && m_audio.recordingEnabled()) {
        try {
            QCoro::Task<bool> starting = m_provider.startRecording(QString::fromStdString(call["call_control_id"].get<std::string>()));
            // The result is not needed: false says the call ended before recording could start,
            // which is no failure.
            co_await std::move(starting);
        } catch (const std::exception& failure) {
            // Caught here so that the answered event still goes on to handleEvent and the call log
            // moves forward.
            std::fprintf(stderr, "zelmo-gateway: record_start: %s\n", failure.what());
        }
    } else if (audioKind(event.type) && call.contains("recording_id")) {
        QCoro::Task<TelephonyProvider::RecordingAudio> fetching =
            m_provider.recordingAudio(QString::fromStdString(call["recording_id"].get<std::string>()));
        TelephonyProvider::RecordingAudio audio = co_await std::move(fetching);
        // Carries the audio to handleEvent, which looks for this same type in the variant.
        event.prepared = QVariant::fromValue(std::move(audio));
    }
}

// Writes through the given transaction. An audio event without a valid recording_id was never
// given audio by prepareEvent, so it passes through here without a write.
void VoiceWebhookFunction::handleEvent(Transaction& tx, const WebhookEvent& event) {
    const auto kind = audioKind(event.type);
    if (!kind) {
        CallLogStore::applyEvent(tx, normalized(event));
    } else if (event.prepared.canConvert<TelephonyProvider::RecordingAudio>()) {
        m_audio.save(tx, *kind, normalized(event), event.prepared.value<TelephonyProvider::RecordingAudio>());
    }
}

}  // namespace zelmo::gateway
