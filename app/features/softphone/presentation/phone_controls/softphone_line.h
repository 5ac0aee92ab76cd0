#pragma once

#include "features/auth/domain/profile.h"
#include "features/softphone/presentation/phone_controls/softphone_line_state.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace zelmo {

// The phone controls' way to the softphone: its state, dialling and connecting. This base line stays
// "Not connected" and never dials; the application's line (makeSoftphoneLine) follows the softphone
// controller and forwards dial and connect to it. Tests steer the controls with subclasses of this.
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

// The line that follows the softphone controller.
std::shared_ptr<SoftphoneLine> makeSoftphoneLine();

inline const state::NotifierProvider<SoftphoneLine> softphoneLineProvider{QStringLiteral("softphoneLine"),
                                                                          &makeSoftphoneLine};

}  // namespace zelmo
