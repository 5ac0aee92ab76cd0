#pragma once

#include "engine/method_channel.h"

#include <QCoroTask>

namespace zelmo {

// Run-time permissions, through the permissions plug-in.
//
// Channel "zelmo/permissions" (method calls, map arguments):
//   check   {permission: "microphone"} -> "granted" | "denied"
//   request {permission: "microphone"} -> "granted" | "denied"
// The desktop asks the user nothing: the microphone is granted when a capture device exists.
// Other permissions are not implemented.
class PermissionsClient {
public:
    explicit PermissionsClient(engine::BinaryMessenger& messenger);

    QCoro::Task<bool> microphoneGranted();

private:
    engine::MethodChannel m_channel;
};

}  // namespace zelmo
