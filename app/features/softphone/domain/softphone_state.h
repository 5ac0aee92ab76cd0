#pragma once

#include "features/softphone/domain/active_call.h"
#include "features/softphone/domain/incoming_call.h"
#include "features/softphone/domain/noise_cancellation_mode.h"
#include "features/softphone/domain/softphone_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// Everything screens know about the softphone: registration, the call shown, the ringing invite and the
// audio settings. Replaced as a whole on every change, never changed in place.
class SoftphoneState {
public:
    struct Fields {
        SoftphoneStatus status = SoftphoneStatus::idle;
        std::optional<QString> errorMessage{};
        std::optional<ActiveCall> call{};
        std::optional<IncomingCall> incoming{};
        std::optional<QString> callerIdNumber{};
        bool canReceiveInbound = false;
        std::optional<QDateTime> tokenExpiresAt{};  // local time
        NoiseCancellationMode noiseCancellation = NoiseCancellationMode::standard;
        bool echoCancellation = true;
        bool autoGainControl = true;
        bool speakerphoneEnabled = false;

        bool operator==(const Fields&) const = default;
    };
    // A given value replaces its field, an absent one keeps it; a clear flag empties its field and wins
    // over a value given for the same field.
    struct Changes {
        std::optional<SoftphoneStatus> status{};
        std::optional<QString> errorMessage{};
        std::optional<ActiveCall> call{};
        std::optional<IncomingCall> incoming{};
        std::optional<QString> callerIdNumber{};
        std::optional<bool> canReceiveInbound{};
        std::optional<QDateTime> tokenExpiresAt{};
        std::optional<NoiseCancellationMode> noiseCancellation{};
        std::optional<bool> echoCancellation{};
        std::optional<bool> autoGainControl{};
        std::optional<bool> speakerphoneEnabled{};
        bool clearError = false;
        bool clearCall = false;
        bool clearIncoming = false;
        bool clearCallerId = false;
    };

    SoftphoneState() = default;  // the initial record
    explicit SoftphoneState(Fields fields) : m(std::move(fields)) {}

    SoftphoneStatus status() const { return m.status; }
    const std::optional<QString>& errorMessage() const { return m.errorMessage; }
    const std::optional<ActiveCall>& call() const { return m.call; }
    const std::optional<IncomingCall>& incoming() const { return m.incoming; }
    const std::optional<QString>& callerIdNumber() const { return m.callerIdNumber; }
    bool canReceiveInbound() const { return m.canReceiveInbound; }
    const std::optional<QDateTime>& tokenExpiresAt() const { return m.tokenExpiresAt; }
    NoiseCancellationMode noiseCancellation() const { return m.noiseCancellation; }
    bool echoCancellation() const { return m.echoCancellation; }
    bool autoGainControl() const { return m.autoGainControl; }
    bool speakerphoneEnabled() const { return m.speakerphoneEnabled; }

    SoftphoneState copyWith(const Changes& changes) const;

    // A call that is up; a finished call awaiting wrap-up does not count.
    bool hasCall() const { return m.call && m.call->isUp(); }
    bool isBusy() const { return hasCall() || m.incoming.has_value(); }

    bool operator==(const SoftphoneState&) const = default;

private:
    Fields m;
};

}  // namespace zelmo
