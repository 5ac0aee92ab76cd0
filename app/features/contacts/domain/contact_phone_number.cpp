/*
 * Passes the typed text to Phone::toE164 and returns its answer unchanged.
 */
#include "features/contacts/domain/contact_phone_number.h"

#include "core/utils/phone/phone.h"

namespace zelmo {

std::optional<QString> ContactPhoneNumber::stored(const QString& typed) {
    return Phone::toE164(typed);
}

}  // namespace zelmo
