/*
 * Holds one unlock session and answers questions about it for a time the caller passes in; it
 * reads no clock itself.
 */
#include "features/payroll/domain/payroll_unlock_state.h"

namespace zelmo {

PayrollUnlockState::PayrollUnlockState(QString unlockSessionToken, QDateTime expiresAt, QDateTime unlockedAt)
    : m_unlockSessionToken(std::move(unlockSessionToken)),
      m_expiresAt(std::move(expiresAt)),
      m_unlockedAt(std::move(unlockedAt)) {}

bool PayrollUnlockState::isUnlocked(const QDateTime& now) const {
    // The comparison is strict: at the very moment of expiry payroll is already locked.
    return m_unlockSessionToken && m_expiresAt && *m_expiresAt > now;
}

std::chrono::milliseconds PayrollUnlockState::remaining(const QDateTime& now) const {
    return std::chrono::milliseconds(m_expiresAt ? now.msecsTo(*m_expiresAt) : 0);
}

}  // namespace zelmo
