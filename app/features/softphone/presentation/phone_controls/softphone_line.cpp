/*
 * Supplies the inert base line and the factory for the one that follows the controller.
 */
#include "features/softphone/presentation/phone_controls/softphone_line.h"

#include "core/errors/app_failure.h"
#include "features/softphone/presentation/softphone_controller_line.h"

namespace zelmo {

SoftphoneLineState SoftphoneLine::build(state::Ref&) { return {}; }

QCoro::Task<> SoftphoneLine::dial(QString) {
    throw AppFailure(QStringLiteral("The softphone is not connected yet."));
    // Makes this a coroutine, so the exception is kept in the task and surfaces at the await.
    co_return;
}

QCoro::Task<> SoftphoneLine::connect() { co_return; }

std::optional<Profile> SoftphoneLine::signedInProfile() const { return std::nullopt; }

std::shared_ptr<SoftphoneLine> makeSoftphoneLine() { return std::make_shared<SoftphoneControllerLine>(); }

}  // namespace zelmo
