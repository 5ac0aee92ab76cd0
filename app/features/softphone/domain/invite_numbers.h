#pragma once

#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include <QString>

#include <optional>

namespace zelmo {

// Who an inbound invite is from and to. Gateways do not agree on which side of an invite carries the
// caller, so the caller is the first of the invite's two numbers that is not our own.
struct InviteNumbers {
    QString from;  // E.164, or "" when the invite names no usable number
    QString to;    // our number: `ownNumber`, else the invite's callee number, else ""

    static InviteNumbers of(const ringlane::IncomingInviteParams& invite, const std::optional<QString>& ownNumber);
};

}  // namespace zelmo
