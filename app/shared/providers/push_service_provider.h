#pragma once

#include "core/push/push_notification_service.h"

#include "state/provider.h"

namespace zelmo {

// The push bridge of this process (device token, native call actions).
inline const state::Provider<PushNotificationService*> pushServiceProvider{
    "pushService", [](state::Ref&) { return &PushNotificationService::instance(); }, state::global};

}  // namespace zelmo
