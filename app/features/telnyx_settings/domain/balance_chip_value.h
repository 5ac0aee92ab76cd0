#pragma once

#include <QString>

namespace zelmo {

// What the top bar shows of the balance: the amount as text and its currency code.
struct BalanceChipValue {
    QString balance;
    QString currency;

    bool operator==(const BalanceChipValue&) const = default;
};

}  // namespace zelmo
