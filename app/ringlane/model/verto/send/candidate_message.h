/*
 * Defines the request for one local ICE candidate together with the values it carries. The message
 * takes over its parameters when built and encodes them in params.
 */
#pragma once

#include "ringlane/model/verto/send/verto_request.h"

#include <optional>

namespace zelmo::ringlane {

struct CandidateParams {
    QString callId;
    QString candidate;
    // Either may stay unset; the message then sends "0" for the mid and 0 for the line index.
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

// "telnyx_rtc.candidate": one trickled local candidate.
class CandidateMessage final : public VertoRequest {
public:
    explicit CandidateMessage(CandidateParams params) : m_params(std::move(params)) {}

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.candidate"); }
    Json params() const override;

private:
    CandidateParams m_params;
};

}  // namespace zelmo::ringlane
