/*
 * Joins the simulated call signalling, the provider's HTTP API and the stores for recordings and
 * messages into one object. The constructor gives the signalling side callbacks for checking
 * tokens, finding scripts, sending events and keeping audio, and registers endpoints that act on
 * the same stores. What happens in a call can thus reach the API and its webhooks, and API actions
 * can reach the call.
 */
#include "telephony_sim/telephony_stand_in.h"

#include "provider/call_action_endpoint.h"
#include "provider/message_send_endpoint.h"
#include "provider/recording_endpoint.h"
#include "provider/recording_file_endpoint.h"

#include <QUuid>

#include <algorithm>

namespace zelmo::telsim {

// The recordings and message events are built from parts of m_provider, so it must be declared
// before them. The callbacks capture this, so the object must stay at one address while they are
// in use.
TelephonyStandIn::TelephonyStandIn(ProviderApi::Options options, Clock& clock, std::optional<QSslConfiguration> tls)
    : m_signalling(std::move(tls)),
      m_provider(std::move(options), clock),
      m_demoCalls(clock),
      m_recordings(m_provider.account(), clock),
      m_messages(clock),
      m_messageEvents(m_messages, m_provider.webhooks(), clock) {
    m_signalling.setClock(clock);
    m_signalling.setTokenCheck([this](const QString& token) { return m_provider.tokens().credentialOf(token); });
    m_signalling.setScriptLookup([this](const QString& destination) { return scriptFor(destination); });
    m_signalling.setEventSink([this](QString eventType, Json payload) {
        return deliver(std::move(eventType), std::move(payload));
    });
    m_signalling.setAudioKeeper([this](const SimCallRecord& call, qint64 durationMs, std::vector<std::int16_t> pcm) {
        return keepAudio(call, durationMs, std::move(pcm));
    });
    using Action = CallActionEndpoint::Action;
    for (const Action action : {Action::hangup, Action::transfer, Action::recordStart}) {
        m_provider.addEndpoint(std::make_unique<CallActionEndpoint>(action, m_signalling, m_demoCalls));
    }
    // The origin is passed as a function, so the port is read when an address is needed and not
    // fixed at construction.
    m_provider.addEndpoint(std::make_unique<RecordingEndpoint>(m_recordings, [this] { return origin(); }));
    m_provider.addEndpoint(std::make_unique<RecordingFileEndpoint>(m_recordings));
    m_provider.addEndpoint(std::make_unique<MessageSendEndpoint>(m_messages, m_messageEvents));
    m_signalling.setProviderLog(&m_provider.records());
}

std::optional<CallScript> TelephonyStandIn::scriptFor(const QString& destination) const {
    const Json scripts = m_provider.account().data().value("call_scripts", Json::object());
    if (!scripts.is_object()) {
        return std::nullopt;
    }
    // An exact match wins over the wildcard. With entries "100" and "*", a call to 100 gets its
    // own script and a call to 200 gets the one under "*".
    for (const std::string& key : {destination.toStdString(), std::string("*")}) {
        if (const auto found = scripts.find(key); found != scripts.end()) {
            return CallScript::fromJson(*found);
        }
    }
    return std::nullopt;
}

QString TelephonyStandIn::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_provider.port());
}

// Samples are converted to milliseconds, so half of kRate samples make 500 ms. The length is
// worked out before the samples are moved into the library, and it is raised to at least 1 ms. If
// the library refuses the recording the result is a JSON null.
Json TelephonyStandIn::keepAudio(const SimCallRecord& call, qint64 durationMs, std::vector<std::int16_t> pcm) {
    // A recording is as long as the audio heard, when any was.
    const qint64 length = pcm.empty() ? durationMs : qint64(pcm.size()) * 1000 / ToneAudio::kRate;
    const RecordingLibrary::Recording recording{QUuid::createUuid().toString(QUuid::WithoutBraces), std::max<qint64>(1, length),
                                                call.callControlId, {}};
    if (!m_recordings.add(recording, std::move(pcm))) {
        return nullptr;
    }
    return Json{{"recording_id", recording.id.toStdString()},
                {"recording_urls",
                 {{"mp3", (origin() + m_recordings.signedPath(recording.id, ToneAudio::Format::mp3)).toStdString()},
                  {"wav", (origin() + m_recordings.signedPath(recording.id, ToneAudio::Format::wav)).toStdString()}}}};
}

// The arguments are taken by value so that they live in the coroutine across suspension. It also
// holds a reference into m_provider, so this object must outlive the task.
QCoro::Task<bool> TelephonyStandIn::deliver(QString eventType, Json payload) {
    WebhookDispatcher& webhooks = m_provider.webhooks();
    co_return co_await webhooks.sendRetryingLater(
        webhooks.newEvent(WebhookChannel::voice, std::move(eventType), std::move(payload)));
}

}  // namespace zelmo::telsim
