#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// What a new payroll passcode must be, checked before it is sent: 6 to 12 ASCII letters or digits,
// and not easy to guess (a common six-digit sequence, or one character over the whole length). The
// backend applies the same rules and has the last word.
class PasscodeRules {
public:
    PasscodeRules() = delete;

    // The text telling what is wrong, or none for an acceptable passcode.
    static std::optional<QString> refusal(const QString& passcode);
};

}  // namespace zelmo
