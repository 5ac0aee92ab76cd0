/*
 * Maps a registration status to one of four colour and glyph pairs; requestingMic and
 * reconnecting, for example, share the warning colour with sync.
 */
#include "features/softphone/presentation/widgets/status_look.h"

#include "shared/widgets/app_colors.h"

namespace zelmo::detail {

StatusLook StatusLook::of(SoftphoneStatus status) {
        switch (status) {
    case SoftphoneStatus::registered:
        return {AppColors::success(), u"wifi_tethering"};
    case SoftphoneStatus::connecting:
    case SoftphoneStatus::registering:
    case SoftphoneStatus::requestingMic:
    case SoftphoneStatus::reconnecting:
        return {AppColors::warning(), u"sync"};
    case SoftphoneStatus::micDenied:
    case SoftphoneStatus::failed:
        return {AppColors::danger(), u"error_outline"};
    case SoftphoneStatus::idle:
        break;
    }
    // Idle lands here, as would a value without a case, so both look not connected.
    return {AppColors::inactive(), u"wifi_tethering_off"};
}

}  // namespace zelmo::detail
