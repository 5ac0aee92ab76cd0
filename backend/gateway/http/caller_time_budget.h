#pragma once

#include "http/http_reply.h"
#include "http/http_request.h"

#include <base/clock.h>

#include <QCoroTask>
#include <QElapsedTimer>

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo::gateway {

// The time each caller (a signed-in user, else an address: callers without a user are budgeted
// together by address) has lately taken of a service that answers a few requests at a time (the REST
// connections, a service's thread): on average a caller may hold it for `perSecond` of each second,
// and a burst of `burst` more passes unchecked; past that, the caller's next request waits, holding
// nothing, until its average is back within its due. A page's requests, however heavy, go straight
// through, while a caller who keeps the service busy without pause is slowed to its due instead of
// keeping the database's processors busy for everyone else. Thread-safe.
class CallerTimeBudget {
public:
    struct Limits {
        // Half a connection or thread leaves any page's requests alone; one user keeping two read
        // connections busy without pause is slowed to a quarter of what it took.
        std::chrono::milliseconds perSecond{500};
        std::chrono::milliseconds burst{5000};
        // How long the time of a caller's longest recent request counts in its standing: whole at
        // first, half as much every sixth of this, and not at all past it (0: not at all, and a caller
        // is forgotten once its use is paid off). A quick request does not wipe it out, so a caller
        // mixing quick requests among its long ones still stands as one whose requests take long. The
        // users' budget of the database pools keeps it a minute; one whose keys an attacker makes up
        // (an address and any e-mail) keeps none.
        std::chrono::seconds lastUseKept{0};
    };

    CallerTimeBudget(Clock& clock, Limits limits);

    // How long `key`'s next request waits before it may start (zero while within its due).
    std::chrono::milliseconds wait(const QString& key);
    // Holds `request`, of `key`, back for that long. Answers for a request that may not go on: 503 when
    // the wait would pass `deadline` (a paced refusal, see HttpReply::refusal), 499 when its client left
    // meanwhile.
    QCoro::Task<std::optional<HttpReply>> holdBack(QString key, const HttpRequest& request, std::chrono::milliseconds deadline);
    // Counts `used`, the time a request of `key` held the service.
    void charge(const QString& key, std::chrono::microseconds used);
    // Counts the time since `held` was started.
    void charge(const QString& key, const QElapsedTimer& held) { charge(key, std::chrono::microseconds(held.nsecsElapsed() / 1000)); }
    // Counts that `key` asked for work that lately took `took` of the service, whoever did it: `key`
    // stands as one whose requests take that long before its own has run, though nothing is charged.
    void noteAskedFor(const QString& key, std::chrono::microseconds took);
    // What `key` has lately taken: the time its due has not yet paid off, or the time its longest
    // recent request held the service (fading over Limits::lastUseKept), whichever is more. Little for
    // a caller whose requests are quick and now and then; much for one keeping the service busy, and
    // for one whose requests take long, for a while after its last long one.
    std::chrono::microseconds standing(const QString& key) { return knownStanding(key).value_or(std::chrono::microseconds(0)); }
    // The same, or nothing for a key that has taken nothing lately (it is not remembered): such a caller
    // has shown nothing yet.
    std::optional<std::chrono::microseconds> knownStanding(const QString& key);
    // How many keys are remembered (those over their due or whose last request's time is kept, and
    // those charged since the last sweep).
    qsizetype keys();

private:
    qint64 nowUs() const;

    Clock& m_clock;
    const double m_factor;  // microseconds of due per microsecond used
    const qint64 m_burstUs;
    const qint64 m_lastUseKeptUs;
    QMutex m_mutex;
    struct Account {
        qint64 paidUntilUs = 0;  // when the key's use so far is within its due, in µs since the epoch
        qint64 lastUseUs = 0;    // how long its longest recent request held the service, as of lastAtUs
        qint64 lastAtUs = 0;     // when it was last charged
    };
    // What `account`'s longest recent request counts for at `now`.
    qint64 fadedUseLocked(const Account& account, qint64 now) const;
    // Keeps `used` as `account`'s longest recent request at `now` if it is longer than what is kept.
    void noteUseLocked(Account& account, qint64 used, qint64 now) const;

    QHash<QString, Account> m_accounts;
    qint64 m_lastSweepUs = 0;
};

}  // namespace zelmo::gateway
