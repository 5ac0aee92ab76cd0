/*
 * Works out which of an invite's two numbers is the caller by normalising both and comparing them
 * with our own.
 */
#include "features/softphone/domain/invite_numbers.h"

#include "core/utils/phone/phone.h"

namespace zelmo {

InviteNumbers InviteNumbers::of(const ringlane::IncomingInviteParams& invite, const std::optional<QString>& ownNumber) {
    const std::optional<QString> own = Phone::toE164(ownNumber);
    const std::optional<QString> caller = Phone::toE164(invite.callerIdNumber);
    std::optional<QString> from;
    // If the caller ID is our own number, the callee number is taken; if neither differs from
    // ours, `from` falls back to the caller ID.
    for (const std::optional<QString>& candidate : {caller, Phone::toE164(invite.calleeIdNumber)}) {
        if (candidate && (!own || *candidate != *own)) {
            from = candidate;
            break;
        }
    }
    return InviteNumbers{from.value_or(caller.value_or(QString())),
                         ownNumber.value_or(invite.calleeIdNumber.value_or(QString()))};
}

}  // namespace zelmo
