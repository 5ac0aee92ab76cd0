#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo {

// Whether payroll is open: the unlock session that a verified passcode gives, its expiry and when it
// was granted. The default state is locked.
class PayrollUnlockState {
public:
    PayrollUnlockState() = default;
    PayrollUnlockState(QString unlockSessionToken, QDateTime expiresAt, QDateTime unlockedAt);

    const std::optional<QString>& unlockSessionToken() const { return m_unlockSessionToken; }
    const std::optional<QDateTime>& expiresAt() const { return m_expiresAt; }
    const std::optional<QDateTime>& unlockedAt() const { return m_unlockedAt; }

    // True while there is an unlock session whose expiry lies after `now`.
    bool isUnlocked(const QDateTime& now) const;
    // The time left until the expiry (negative once past), or zero without one.
    std::chrono::milliseconds remaining(const QDateTime& now) const;

    bool operator==(const PayrollUnlockState&) const = default;

private:
    std::optional<QString> m_unlockSessionToken;
    std::optional<QDateTime> m_expiresAt;
    std::optional<QDateTime> m_unlockedAt;
};

}  // namespace zelmo
