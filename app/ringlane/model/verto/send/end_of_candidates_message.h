/*
 * Defines the request that tells the server no more local candidates will follow for a call. It
 * belongs after the last candidate message of that call.
 */
#pragma once

#include "ringlane/model/verto/send/verto_request.h"

namespace zelmo::ringlane {

// "telnyx_rtc.endOfCandidates": local gathering is over.
class EndOfCandidatesMessage final : public VertoRequest {
public:
    explicit EndOfCandidatesMessage(QString callId) : m_callId(std::move(callId)) {}

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.endOfCandidates"); }
    // The dialog is a bare object with the call id, not a full DialogParams, so no null keys are
    // sent.
    Json params() const override { return Json{{"dialogParams", Json{{"callID", m_callId.toStdString()}}}}; }

private:
    QString m_callId;
};

}  // namespace zelmo::ringlane
