#include "provider/call_action_endpoint.h"

#include "telephony_sim/signalling_server.h"

namespace zelmo::telsim {
namespace {

ProviderResponse alreadyEnded() {
    return ProviderResponse::error(422, "90018", "Call has already ended",
                                   QStringLiteral("This call is no longer active and can't receive commands."));
}

}  // namespace

QString CallActionEndpoint::route() const {
    return m_action == Action::hangup ? QStringLiteral("/v2/calls/:id/actions/hangup")
                                      : QStringLiteral("/v2/calls/:id/actions/transfer");
}

QCoro::Task<ProviderResponse> CallActionEndpoint::handle(ProviderRequest request) {
    const Json& body = request.json;
    if (!body.is_null() && !body.is_object()) {
        co_return ProviderResponse::invalidBody(QStringLiteral("The body must be a JSON object."));
    }
    const QString callControlId = request.arguments.value(0);
    bool done = false;
    if (m_action == Action::hangup) {
        done = m_signalling.endLeg(callControlId);
    } else {
        if (!body.is_object() || body.value("to", Json()) != "voicemail") {
            co_return ProviderResponse::invalidBody(QStringLiteral("Expected {\"to\": \"voicemail\"}."));
        }
        done = m_signalling.moveLegToVoicemail(callControlId);
    }
    co_return done ? ProviderResponse::data(Json{{"result", "ok"}}) : alreadyEnded();
}

}  // namespace zelmo::telsim
