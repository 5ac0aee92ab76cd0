/*
 * Carries out a hang-up, a transfer to voicemail or the start of a recording on one call, as
 * chosen by the action the object was built with. handle() checks the body, looks up the call by
 * the control id from the path and turns the boolean from the signalling server into a response.
 * Hang-up alone also looks among the demo calls, so the other two actions answer 404 for a call
 * known only there.
 */
#include "provider/call_action_endpoint.h"

#include "telephony_sim/provider/demo_live_calls.h"
#include "telephony_sim/signalling_server.h"

namespace zelmo::telsim {
namespace {

ProviderResponse alreadyEnded() {
    return ProviderResponse::error(422, "90018", "Call has already ended",
                                   QStringLiteral("This call is no longer active and can't receive commands."));
}

ProviderResponse answered(bool done) {
    return done ? ProviderResponse::data(Json{{"result", "ok"}}) : alreadyEnded();
}

}  // namespace

QString CallActionEndpoint::route() const {
    switch (m_action) {
    case Action::hangup:
        return QStringLiteral("/v2/calls/:id/actions/hangup");
    case Action::transfer:
        return QStringLiteral("/v2/calls/:id/actions/transfer");
    case Action::recordStart:
        break;
    }
    return QStringLiteral("/v2/calls/:id/actions/record_start");
}

QCoro::Task<ProviderResponse> CallActionEndpoint::handle(ProviderRequest request) {
    const Json& body = request.json;
    // A null body passes here, since hang-up and recording read no field from it; a transfer
    // refuses it further down.
    if (!body.is_null() && !body.is_object()) {
        co_return ProviderResponse::invalidBody(QStringLiteral("The body must be a JSON object."));
    }
    const QString callControlId = request.arguments.value(0);
    if (m_action == Action::hangup) {
        co_return hangup(callControlId);
    }
    if (m_action == Action::recordStart) {
        if (!m_signalling.callWithControlId(callControlId)) {
            co_return ProviderResponse::notFound();
        }
        co_return answered(m_signalling.startRecording(callControlId));
    }
    // The body is judged before the lookup, so a wrong transfer body gets the body error even with
    // an unknown id. is_object() comes first because value() throws on other types.
    if (!body.is_object() || body.value("to", Json()) != "voicemail") {
        co_return ProviderResponse::invalidBody(QStringLiteral("Expected {\"to\": \"voicemail\"}."));
    }
    if (!m_signalling.callWithControlId(callControlId)) {
        co_return ProviderResponse::notFound();
    }
    co_return answered(m_signalling.moveLegToVoicemail(callControlId));
}

ProviderResponse CallActionEndpoint::hangup(const QString& callControlId) {
    // An id the signalling server knows never reaches the demo calls, even when endLeg() returns
    // false.
    if (m_signalling.callWithControlId(callControlId)) {
        return answered(m_signalling.endLeg(callControlId));
    }
    switch (m_demoCalls.end(callControlId)) {
    case DemoLiveCalls::Ending::ended:
        return answered(true);
    case DemoLiveCalls::Ending::alreadyEnded:
        return alreadyEnded();
    case DemoLiveCalls::Ending::unknown:
        break;
    }
    return ProviderResponse::notFound();
}

}  // namespace zelmo::telsim
