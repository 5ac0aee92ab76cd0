/*
 * Adapts the softphone controller to the line interface: build() copies the watched state into the
 * line's own type, and the actions are forwarded to the controller's notifier.
 */
#include "features/softphone/presentation/softphone_controller_line.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"

#include "state/ref.h"

namespace zelmo {

SoftphoneLineState SoftphoneControllerLine::build(state::Ref& ref) {
    const SoftphoneState softphone = ref.watch(softphoneControllerProvider);
    SoftphoneLineState line;
    // Both enumerations list the statuses in the same order.
    line.status = static_cast<SoftphoneLineState::Status>(softphone.status().index());
    line.errorMessage = softphone.errorMessage();
    line.hasCall = softphone.hasCall();
    return line;
}

QCoro::Task<> SoftphoneControllerLine::dial(QString number) {
    // Held in the coroutine until the controller's dial has finished.
    auto alive = keepAlive();
    QCoro::Task<> dialling = ref().notifier(softphoneControllerProvider).dial(std::move(number));
    co_await std::move(dialling);
}

QCoro::Task<> SoftphoneControllerLine::connect() {
    auto alive = keepAlive();
    QCoro::Task<> connecting = ref().notifier(softphoneControllerProvider).connect();
    co_await std::move(connecting);
}

// Reads the profile once, without subscribing to later changes.
std::optional<Profile> SoftphoneControllerLine::signedInProfile() const { return ref().read(currentProfileProvider); }

}  // namespace zelmo
