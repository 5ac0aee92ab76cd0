/*
 * Defines one message type for the three requests that carry a local session description. The kind
 * is fixed at construction and selects only the method name, so callers must supply a dialog that
 * fits it.
 */
#pragma once

#include "ringlane/model/verto/send/dialog_params.h"
#include "ringlane/model/verto/send/verto_request.h"

#include <optional>

namespace zelmo::ringlane {

struct InviteParams {
    DialogParams dialogParams;
    QString sdp;
    QString sessid;
    bool trickle = false;
    // Unset by default, which keeps its key out of the body.
    std::optional<QString> answeredDeviceToken;
};

// "telnyx_rtc.invite", "telnyx_rtc.answer" or "telnyx_rtc.attach": the local description of a call.
class InviteAnswerMessage final : public VertoRequest {
public:
    enum class Kind { invite, answer, attach };

    InviteAnswerMessage(Kind kind, InviteParams params) : m_kind(kind), m_params(std::move(params)) {}

protected:
    QString method() const override;
    Json params() const override;

private:
    Kind m_kind;
    InviteParams m_params;
};

}  // namespace zelmo::ringlane
