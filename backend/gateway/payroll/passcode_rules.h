#pragma once

#include <QString>

#include <optional>

namespace zelmo::gateway {

// What a new payroll passcode must be: 6 to 12 ASCII letters or digits, and not a sequence that is
// easy to guess (a common six-digit pattern, or one character over the whole length). The app's gate
// applies the same rules before it sends a passcode; these are the ones that count.
class PasscodeRules {
public:
    // The text that tells the user what is wrong, or nothing when the passcode is acceptable.
    static std::optional<QString> refusal(const QString& passcode);
};

}  // namespace zelmo::gateway
