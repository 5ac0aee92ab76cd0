#pragma once

#include "features/auth/domain/profile.h"
#include "shared/widgets/softphone_line_state.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <QCoroTask>

#include <optional>

namespace zelmo {

// The phone controls' way to the softphone: its state, dialling and connecting. Until the softphone
// controller exists this line stays "Not connected", so no control ever dials. The softphone takes it
// over by overriding softphoneLineProvider with a subclass that watches its controller and forwards
// dial and connect to it; the signed-in profile then comes from the session.
class SoftphoneLine : public state::Notifier<SoftphoneLineState> {
public:
    SoftphoneLineState build(state::Ref& ref) override;

    // Places a call to `number`; throws an AppFailure when the call cannot be started.
    virtual QCoro::Task<> dial(QString number);
    // Starts (or restarts) registration; never throws.
    virtual QCoro::Task<> connect();
    // The signed-in user's profile, read when a reason for a failed registration is needed.
    virtual std::optional<Profile> signedInProfile() const;
};

inline const state::NotifierProvider<SoftphoneLine> softphoneLineProvider{QStringLiteral("softphoneLine")};

}  // namespace zelmo
