#pragma once

#include "ringlane/model/verto/send/dialog_params.h"
#include "ringlane/model/verto/send/verto_request.h"

#include <optional>

namespace zelmo::ringlane {

struct ModifyParams {
    QString action;  // "hold", "unhold" or "updateMedia"
    DialogParams dialogParams;
    QString sessid;
    std::optional<QString> sdp;
};

// "telnyx_rtc.modify": hold, unhold, or an ICE-restart media update.
class ModifyMessage final : public VertoRequest {
public:
    explicit ModifyMessage(ModifyParams params) : m_params(std::move(params)) {}

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.modify"); }
    Json params() const override;

private:
    ModifyParams m_params;
};

}  // namespace zelmo::ringlane
