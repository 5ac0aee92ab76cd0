#pragma once

#include "ringlane/model/config.h"

namespace zelmo::ringlane {

// The configuration of one token registration; the only kind of login this system makes.
struct TokenConfig : Config {
    QString loginToken;
};

}  // namespace zelmo::ringlane
