#pragma once

#include <QIcon>

namespace zelmo {

// The "$" drawn before a typed amount of money.
class DollarPrefix {
public:
    DollarPrefix() = delete;

    static QIcon icon();
};

}  // namespace zelmo
