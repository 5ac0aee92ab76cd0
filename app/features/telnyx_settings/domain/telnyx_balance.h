#pragma once

#include <QString>

namespace zelmo {

// The telephony account's balance as the provider states it: the amounts stay the texts it sent.
struct TelnyxBalance {
    QString balance;
    QString creditLimit;
    QString currency;

    bool operator==(const TelnyxBalance&) const = default;
};

}  // namespace zelmo
