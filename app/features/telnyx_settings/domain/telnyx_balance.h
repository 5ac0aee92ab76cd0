#pragma once

#include <QString>

namespace zelmo {

// The telephony account's balance as the provider states it: the amounts stay the texts it sent.
struct TelnyxBalance {
    QString balance;
    QString creditLimit;
    QString currency;

    // What the account can still spend: the balance plus the credit limit, as plain decimal text. The
    // balance text unchanged when there is no credit limit, or when either text is no plain amount of
    // the currency.
    QString availableCredit() const;

    bool operator==(const TelnyxBalance&) const = default;
};

}  // namespace zelmo
