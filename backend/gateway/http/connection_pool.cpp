#include "http/connection_pool.h"

#include "db/db_error.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QPromise>

#include <algorithm>

namespace zelmo::gateway {
namespace {

constexpr qsizetype kLargeMessageBytes = 1024 * 1024;

// The queue's keys: a signed-in user as it is, callers without a user by address apart from those
// holding the service key.
const QString kAnonymousKey = QStringLiteral("anon ");
const QString kServiceKey = QStringLiteral("service ");

QString queueKey(const HttpRequest& request) {
    return request.callerIsUser ? request.caller : (request.callerIsService ? kServiceKey : kAnonymousKey) + request.caller;
}

// The caller a queue key names, as the budget knows it.
QString budgetKeyOf(const QString& key) {
    return key.startsWith(kAnonymousKey) ? key.mid(kAnonymousKey.size()) : key;
}

// With a budget, a freed connection goes to the waiting caller who owes it the least time (the
// service key's holder, trusted, owes none), and half the connections are kept for callers who
// hold none and stand under 50 ms: a page's quick statements, beside users each keeping a connection
// busy with long ones. Callers standing over 100 ms (whose recent requests held a connection that
// long, or who owe that much) hold the heavy slots together, across the pools: ten admins each within their
// due, each reading a dozen megabytes at a time, would otherwise keep as many of the database's
// processors busy as there are connections, and slow everyone's quick reads with them. A page's
// statements take a few milliseconds, and even a busy machine seldom stretches one that far; one
// that was, waits for one heavy request at most, before every heavier caller.
constexpr std::chrono::microseconds kLightOwed = std::chrono::milliseconds(50);
constexpr std::chrono::microseconds kHeavyOwed = std::chrono::milliseconds(100);
// How often an idle connection that has carried a large message is opened afresh.
constexpr std::chrono::seconds kRenewalPeriod(1);

// What a request asks of the database, whatever its values: its method and path, the names of its
// parameters, and what it selects (an embed's width is in its select). A digest, so that the kinds
// remembered take little room however long a caller makes its path or select.
QString kindOf(const HttpRequest& request) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const auto add = [&digest](QChar separator, const QString& part) {
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(&separator), sizeof separator));
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(part.constData()), part.size() * qsizetype(sizeof(QChar))));
    };
    add(QLatin1Char(' '), request.method);
    add(QLatin1Char(' '), request.path);
    for (const auto& [name, value] : request.query) {
        add(QLatin1Char('&'), name);
        if (name == QLatin1String("select")) {
            add(QLatin1Char('='), value);
        }
    }
    return QString::fromLatin1(digest.result().toBase64());
}

FairShareQueue::Standing standingIn(CallerTimeBudget* budget) {
    if (budget == nullptr) {
        return {};
    }
    return [budget](const QString& key) -> qint64 {
        if (key.startsWith(kServiceKey)) {
            return 0;
        }
        const std::optional<std::chrono::microseconds> standing = budget->knownStanding(budgetKeyOf(key));
        return standing ? standing->count() : -1;
    };
}

}  // namespace

ConnectionPool::ConnectionPool(const QByteArray& conninfo, int connections, const PoolLimits& limits, CallerTimeBudget* budget,
                               HeavyWorkSlots* heavySlots, const MakeService& makeService)
    : m_limits(limits), m_queue(connections, limits.share, limits.bounds, standingIn(budget), connections / 2, kLightOwed.count(),
              heavySlots, kHeavyOwed.count()),
      m_budget(budget), m_heavySlots(heavySlots) {
    for (int i = 0; i < connections; ++i) {
        auto member = std::make_unique<Member>(conninfo, limits.statementTimeout);
        member->connection.open();
        member->service = makeService(member->connection);
        m_idle.push_back(member.get());
        m_members.push_back(std::move(member));
    }
    // One more thread than connections: a renewal never keeps a request from starting.
    m_threads.setMaxThreadCount(std::max(connections, 1) + 1);
    m_threads.setExpiryTimeout(-1);
    m_renewal = limits.bounds.clock->periodic(kRenewalPeriod, [this] { renewOneSwollen(); });
}

ConnectionPool::~ConnectionPool() {
    m_renewal.reset();
    // Requests and renewals still running use the connections about to go.
    m_threads.waitForDone();
}

void ConnectionPool::renewOneSwollen() {
    Member* member = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        const auto swollen = std::find_if(m_idle.begin(), m_idle.end(), [](const Member* idle) { return idle->swollen; });
        if (swollen == m_idle.end()) {
            return;
        }
        member = *swollen;
        m_idle.erase(swollen);
    }
    m_threads.start([this, member] {
        // A connection that cannot be made now is made again before its next statement.
        try {
            member->connection.open();
        } catch (const DbError&) {
        }
        giveBack(member, false);
    });
}

void ConnectionPool::giveBack(Member* member, bool swollen) {
    QMutexLocker lock(&m_mutex);
    member->swollen = swollen;
    m_idle.push_back(member);
    m_returned.wakeOne();
}

QCoro::Task<HttpReply> ConnectionPool::handle(HttpRequest request) {
    const QString key = queueKey(request);
    const bool anonymous = request.anonymousCaller();
    // Time is budgeted as on the relays: by user, else by address; the service key's holder is trusted.
    const QString budgetKey = request.caller;
    const bool budgeted = m_budget != nullptr && !request.callerIsService;
    if (budgeted) {
        if (std::optional<HttpReply> refused = co_await m_budget->holdBack(budgetKey, request, m_limits.bounds.deadline)) {
            co_return std::move(*refused);
        }
    }
    // Classed as it is queued: a pause for the caller's budget may have shown what the kind costs.
    WorkKind kind;
    if (m_heavySlots != nullptr) {
        kind.name = kindOf(request);
        // The service key's holder, trusted, is held by nothing but its share.
        if (budgeted) {
            using Cost = WorkKind::Cost;
            const std::optional<std::chrono::microseconds> took = m_heavySlots->kindTook(kind.name);
            kind.cost = !took ? Cost::Unseen : (*took > kHeavyOwed ? Cost::Heavy : Cost::Usual);
            if (kind.cost == Cost::Heavy) {
                m_budget->noteAskedFor(budgetKey, *took);
            }
        }
    }
    auto promise = std::make_shared<QPromise<HttpReply>>();
    QFuture<HttpReply> reply = promise->future();
    promise->start();
    const QDateTime queuedAt = m_limits.bounds.clock->now();
    auto answer = [this, promise, key, budgetKey, budgeted, kind, queuedAt, request = std::move(request)] {
        // Runs on a pool thread with a connection held for `key` until finished().
        if (request.clientGone()) {
            promise->addResult(HttpReply::empty(499));
        } else if (queuedAt.msecsTo(m_limits.bounds.clock->now()) > m_limits.bounds.deadline.count()) {
            promise->addResult(HttpReply::busy());
        } else {
            QElapsedTimer held;
            held.start();
            try {
                promise->addResult(answerOnMember(request));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            if (budgeted) {
                m_budget->charge(budgetKey, held);
            }
            if (m_heavySlots != nullptr) {
                const std::chrono::microseconds took(held.nsecsElapsed() / 1000);
                m_heavySlots->noteKind(kind.name, took);
                if (kind.cost == WorkKind::Cost::Unseen && took > kHeavyOwed) {
                    learnedUnseen(kind.name, took);
                }
            }
        }
        promise->finish();
        m_queue.finished(key, kind);
    };
    if (!m_queue.submit(key, anonymous, [this, answer = std::move(answer)] { m_threads.start(answer); }, kind)) {
        co_return HttpReply::busy();
    }
    co_return co_await std::move(reply);
}

void ConnectionPool::learnedUnseen(const QString& kind, std::chrono::microseconds took) {
    for (const QString& key : m_queue.keysWaitingOnUnseen(kind)) {
        m_budget->noteAskedFor(budgetKeyOf(key), took);
    }
}

HttpReply ConnectionPool::answerOnMember(const HttpRequest& request) {
    Member* member = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // The queue starts no more requests than there are connections, so one is idle unless a thread
        // is just giving its connection back, or one is being renewed.
        while (m_idle.empty()) {
            m_returned.wait(&m_mutex);
        }
        member = m_idle.back();
        m_idle.pop_back();
    }
    // A large reply is one row, a large body one parameter, refused or not: either leaves libpq's
    // buffers that large until the connection is renewed.
    const auto large = [member](qsizetype bytes) { return member->swollen || bytes >= kLargeMessageBytes; };
    try {
        HttpReply reply = member->service->handle(request);
        giveBack(member, large(std::max(request.body.size(), reply.body.size())));
        return reply;
    } catch (...) {
        giveBack(member, large(request.body.size()));
        throw;
    }
}

}  // namespace zelmo::gateway
