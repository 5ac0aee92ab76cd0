#include "features/telnyx_settings/domain/telnyx_balance.h"

#include "core/utils/money/money.h"

#include <stdexcept>

namespace zelmo {

QString TelnyxBalance::availableCredit() const {
    try {
        const std::optional<Money> held = Money::parse(balance, currency);
        const std::optional<Money> limit = Money::parse(creditLimit, currency);
        if (held && limit && !limit->isZero()) {
            return (*held + *limit).toPlainText();
        }
    } catch (const std::exception&) {
        // A currency that is no ISO code, or a sum out of range: nothing to add up.
    }
    return balance;
}

}  // namespace zelmo
