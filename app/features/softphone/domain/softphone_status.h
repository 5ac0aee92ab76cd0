#pragma once

#include "core/data/wire_enum.h"

namespace zelmo {

namespace detail {
enum class SoftphoneStatusValue { idle, requestingMic, micDenied, connecting, registering, registered, reconnecting, failed };
inline constexpr std::array<WireEntry, 8> kSoftphoneStatusEntries = {{
    {"idle", "Not connected"},
    {"requestingMic", "Waiting for microphone"},
    {"micDenied", "Microphone blocked"},
    {"connecting", "Connecting"},
    {"registering", "Registering"},
    {"registered", "Ready"},
    {"reconnecting", "Reconnecting"},
    {"failed", "Registration failed"},
}};
}  // namespace detail

// Where the softphone's registration stands. `reconnecting`: the registered session lost its
// connection (the network went, or the link stopped answering) and the telephony client is getting it
// back; "telnyx_rtc.clientReady" makes it `registered` again.
class SoftphoneStatus : public WireEnum<detail::SoftphoneStatusValue, detail::kSoftphoneStatusEntries> {
public:
    using enum detail::SoftphoneStatusValue;
    using WireEnum::WireEnum;
};

}  // namespace zelmo
