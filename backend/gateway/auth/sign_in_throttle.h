#pragma once

#include <base/clock.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>

namespace zelmo::gateway {

// Whose password may be checked now. Wrong passwords are counted three ways: for an account from one
// address, for an account from anywhere, and for an address whatever the account. Each count forgets
// one failure every so often, so mistakes now and then never add up; past a few failures, it locks
// for a while that starts at a second and doubles with every further failure, up to a cap.
//
// The lock slows the guesser, not the account's owner: the count of an account at one address locks
// that address alone, and the counts of the account and of the address do not lock an address where
// the account signed in lately (the owner's own machines), so a stranger who knows only an e-mail, or
// shares an office's address, cannot keep its owner out. A right password clears its address's count.
// Thread-safe: the threads serving HTTP turn a locked sign-in away before it waits for a check.
class SignInThrottle {
public:
    struct Rule {
        int freeFailures;
        std::chrono::seconds forgetOneEvery;
        std::chrono::seconds longestLock;
    };
    // One account guessed at from one address: a person mistypes a few times; a guesser keeps a dozen
    // guesses an hour.
    static constexpr Rule kAccountFromAddress{5, std::chrono::minutes(5), std::chrono::minutes(15)};
    // One account guessed at from many addresses: more failures than its owner makes, from anywhere; an
    // hour's guesses from everywhere together stay in the tens.
    static constexpr Rule kAccount{20, std::chrono::minutes(1), std::chrono::minutes(15)};
    // Many accounts guessed at from one address: an office behind one address mistypes now and then,
    // well under two a minute.
    static constexpr Rule kAddress{30, std::chrono::seconds(30), std::chrono::minutes(15)};
    static constexpr std::chrono::seconds kFirstLock{1};
    // An address where an account signed in stays its own this long; the latest few are kept, enough for
    // a person's desk, laptop and home.
    static constexpr std::chrono::days kKnownFor{30};
    static constexpr int kKnownAddressesPerAccount = 8;
    // How often counts that have run out are looked for and forgotten.
    static constexpr std::chrono::minutes kSweepEvery{1};

    explicit SignInThrottle(Clock& clock) : m_clock(clock) {}

    // Whether a password for `account` (its e-mail) from `address` may be checked now.
    bool allows(const QString& account, const QString& address);
    void failed(const QString& account, const QString& address);
    // Whether `account` signed in from `address` lately: its owner's own machine.
    bool signedInFrom(const QString& account, const QString& address) const;
    void succeeded(const QString& account, const QString& address);
    // How many counts and known addresses are kept.
    qsizetype remembered() const;

private:
    struct Streak {
        int failures = 0;
        QDateTime last;
    };
    struct Known {
        QString address;
        QDateTime at;
    };

    static QString pairKey(const QString& account, const QString& address) { return address + QLatin1Char('\n') + account; }
    static QDateTime lockedUntil(const Streak& streak, const Rule& rule);
    // When the count will have forgotten every failure and its lock will have run out.
    static QDateTime spent(const Streak& streak, const Rule& rule);
    void count(Streak& streak, const Rule& rule, const QDateTime& now);
    bool locked(const QHash<QString, Streak>& streaks, const QString& key, const Rule& rule) const;
    bool known(const QString& account, const QString& address) const;
    void sweep();

    Clock& m_clock;
    mutable QMutex m_mutex;
    QHash<QString, Streak> m_pairs;
    QHash<QString, Streak> m_accounts;
    QHash<QString, Streak> m_addresses;
    QHash<QString, QList<Known>> m_known;  // by account, the latest first
    QDateTime m_lastSweep;
};

}  // namespace zelmo::gateway
