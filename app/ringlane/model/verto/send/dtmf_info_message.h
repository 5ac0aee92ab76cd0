/*
 * Defines the request that sends DTMF digits over signalling, together with the values it carries.
 */
#pragma once

#include "ringlane/model/verto/send/dialog_params.h"
#include "ringlane/model/verto/send/verto_request.h"

namespace zelmo::ringlane {

// The dialog is encoded as given, so a caller that wants no "custom_headers" key must reset that
// optional before building the message.
struct InfoParams {
    DialogParams dialogParams;
    QString dtmf;
    QString sessid;
};

// "telnyx_rtc.info": DTMF digits, carried in signalling only.
class DtmfInfoMessage final : public VertoRequest {
public:
    explicit DtmfInfoMessage(InfoParams params) : m_params(std::move(params)) {}

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.info"); }
    Json params() const override;

private:
    InfoParams m_params;
};

}  // namespace zelmo::ringlane
