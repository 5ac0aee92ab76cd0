#pragma once

#include "features/softphone/presentation/phone_controls/softphone_line.h"

namespace zelmo {

// The phone controls' line once the softphone runs: follows the controller's status, error and
// whether a call is up, and hands dialling and connecting to it.
class SoftphoneControllerLine : public SoftphoneLine {
public:
    SoftphoneLineState build(state::Ref& ref) override;

    QCoro::Task<> dial(QString number) override;
    QCoro::Task<> connect() override;
    std::optional<Profile> signedInProfile() const override;
};

}  // namespace zelmo
