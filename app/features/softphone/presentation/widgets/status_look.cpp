#include "features/softphone/presentation/widgets/status_look.h"

#include "shared/widgets/app_colors.h"

namespace zelmo::detail {

StatusLook StatusLook::of(SoftphoneStatus status) {
    using Glyph = SoftphoneIcons::Glyph;
    switch (status) {
    case SoftphoneStatus::registered:
        return {AppColors::success(), Glyph::tethering};
    case SoftphoneStatus::connecting:
    case SoftphoneStatus::registering:
    case SoftphoneStatus::requestingMic:
    case SoftphoneStatus::reconnecting:
        return {AppColors::warning(), Glyph::sync};
    case SoftphoneStatus::micDenied:
    case SoftphoneStatus::failed:
        return {AppColors::danger(), Glyph::errorOutline};
    case SoftphoneStatus::idle:
        break;
    }
    return {AppColors::inactive(), Glyph::tetheringOff};
}

}  // namespace zelmo::detail
