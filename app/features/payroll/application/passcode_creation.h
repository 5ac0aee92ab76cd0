#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace zelmo {

// Creating the payroll passcode as one piece of work that runs to its end whatever happens to the card that
// asked: the e-mailed code is confirmed, the passcode set, `saved` told (before the gate is read again,
// which replaces the card), and the gate's answer read again. `container` outlives the work.
class PasscodeCreation {
public:
    PasscodeCreation() = delete;

    static QCoro::Task<> run(state::ProviderContainer& container, QString code, QString passcode, std::function<void()> saved);
};

}  // namespace zelmo
