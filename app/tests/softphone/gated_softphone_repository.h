#pragma once

#include "features/softphone/data/softphone_repository.h"

#include <QStringList>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <vector>

namespace zelmo::testing {

// Holds coroutines until the test opens it; open by default.
class Gate {
public:
    void close() { m_open = false; }
    void open();

    auto operator co_await() {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const noexcept { return gate.m_open; }
            void await_suspend(std::coroutine_handle<> handle) { gate.m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    bool hasWaiters() const { return !m_waiters.empty(); }

private:
    bool m_open = true;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// The backend as the softphone sees it, without a network: records every request, answers from what
// the test set, holds a request at its gate, fails the next ones on request, and lets the test report
// call-log statuses to whoever watches them.
class GatedSoftphoneRepository final : public SoftphoneRepository {
public:
    struct Request {
        QString operation;
        Json body;
        QDateTime at;
    };

    explicit GatedSoftphoneRepository(Clock& clock) : SoftphoneRepository(nullptr, clock), m_clock(clock) {}

    QCoro::Task<WebrtcCredentials> mintToken() override;
    QCoro::Task<OutboundIntent> registerOutboundIntent(QString clientCallId, std::optional<QString> fromNumber,
                                                       QString toNumber) override;
    QCoro::Task<InboundInvitation> registerInboundInvitation(std::optional<QString> callControlId, QString callId,
                                                             QString fromNumber, std::optional<QString> legId,
                                                             QString sessionId, QString toNumber) override;
    QCoro::Task<> sendToVoicemail(QString callLogId) override;
    QCoro::Task<> forceHangup(QString callLogId, std::optional<QDateTime> answeredAt = std::nullopt) override;
    supabase::Subscription watchCallStatus(QString callLogId, std::function<void(const QString&)> onStatus) override;

    std::vector<Request> requestsTo(const QString& operation) const;
    int countOf(const QString& operation) const { return static_cast<int>(requestsTo(operation).size()); }
    // Reports a status to the watchers of the call log.
    void reportStatus(const QString& callLogId, const QString& status);
    int watcherCount(const QString& callLogId) const;

    WebrtcCredentials credentials{QStringLiteral("token-1"), 86400, QStringLiteral("Agent"),
                                  QStringLiteral("+12125550111"), true};
    QString callLogPrefix = QStringLiteral("log-");
    std::optional<QString> contactName;
    // operation → the gate its next requests wait at
    std::map<QString, Gate> gates;
    // operation → how many of its next requests fail
    std::map<QString, int> failures;
    std::vector<Request> requests;
    // The next status watch fails to start.
    bool failWatch = false;

private:
    QCoro::Task<> pass(QString operation, Json body);
    QString nextCallLogId() { return callLogPrefix + QString::number(++m_nextLog); }

    Clock& m_clock;
    int m_nextLog = 0;
    std::map<int, std::pair<QString, std::function<void(const QString&)>>> m_watchers;
    int m_nextWatcher = 0;
};

}  // namespace zelmo::testing
