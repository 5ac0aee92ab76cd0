#include "telephony_sim/telephony_stand_in.h"

#include "provider/call_action_endpoint.h"
#include "provider/message_send_endpoint.h"
#include "provider/recording_endpoint.h"
#include "provider/recording_file_endpoint.h"

namespace zelmo::telsim {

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
    using Action = CallActionEndpoint::Action;
    m_provider.addEndpoint(std::make_unique<CallActionEndpoint>(Action::hangup, m_signalling, m_demoCalls));
    m_provider.addEndpoint(std::make_unique<CallActionEndpoint>(Action::transfer, m_signalling, m_demoCalls));
    m_provider.addEndpoint(std::make_unique<RecordingEndpoint>(
        m_recordings, [this] { return QStringLiteral("http://127.0.0.1:%1").arg(m_provider.port()); }));
    m_provider.addEndpoint(std::make_unique<RecordingFileEndpoint>(m_recordings));
    m_provider.addEndpoint(std::make_unique<MessageSendEndpoint>(m_messages, m_messageEvents));
    m_signalling.setProviderLog(&m_provider.records());
}

std::optional<CallScript> TelephonyStandIn::scriptFor(const QString& destination) const {
    const Json scripts = m_provider.account().data().value("call_scripts", Json::object());
    if (!scripts.is_object()) {
        return std::nullopt;
    }
    for (const std::string& key : {destination.toStdString(), std::string("*")}) {
        if (const auto found = scripts.find(key); found != scripts.end()) {
            return CallScript::fromJson(*found);
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> TelephonyStandIn::deliver(QString eventType, Json payload) {
    WebhookDispatcher& webhooks = m_provider.webhooks();
    co_return co_await webhooks.sendRetryingLater(
        webhooks.newEvent(WebhookChannel::voice, std::move(eventType), std::move(payload)));
}

}  // namespace zelmo::telsim
