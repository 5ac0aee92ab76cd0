#include "features/contacts/domain/contact_phone_number.h"

#include "core/utils/phone/phone.h"

namespace zelmo {

std::optional<QString> ContactPhoneNumber::stored(const QString& typed) {
    // Short forms such as "+12345" or a bare "00" have an E.164 text but reach no one.
    return Phone::isDialable(typed) ? Phone::toE164(typed) : std::nullopt;
}

}  // namespace zelmo
