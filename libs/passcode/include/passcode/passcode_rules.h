#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// What a new payroll passcode must be: 6 to 12 ASCII letters or digits, and not easy to guess (a
// common six-digit sequence, or one character over the whole length). One set of rules for the app's
// gate, which checks before sending, and the gateway's passcode functions, which have the last word.
class PasscodeRules {
public:
    PasscodeRules() = delete;

    // The text telling what is wrong, or none for an acceptable passcode.
    static std::optional<QString> refusal(const QString& passcode);
};

}  // namespace zelmo
