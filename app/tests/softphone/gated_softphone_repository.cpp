/*
 * Answers the softphone's backend requests from memory, under a test's control. Each request
 * method builds a JSON body and awaits pass, which logs it, waits at the gate for that operation
 * and then throws if a failure is scripted; otherwise the method returns its canned result. Status
 * watches bypass this path: watchCallStatus registers a callback and reportStatus calls it
 * directly.
 */
#include "gated_softphone_repository.h"

#include "core/errors/app_failure.h"

#include <stdexcept>
#include <utility>

namespace zelmo::testing {

void Gate::open() {
    m_open = true;
    std::vector<std::coroutine_handle<>> waiters;
    // Resumed code may come to wait on a gate again, so the list is emptied first: the loop runs
    // over a local copy and resumes each handle once. `m_open` is already set by then.
    waiters.swap(m_waiters);
    for (const std::coroutine_handle<> waiter : waiters) {
        waiter.resume();
    }
}

QCoro::Task<> GatedSoftphoneRepository::pass(QString operation, Json body) {
    // Logged before the gate, so a test can see a request that is still held, with the time it was
    // made and not the time it was let through.
    requests.push_back(Request{operation, std::move(body), m_clock.now()});
    co_await gates[operation];
    // Read after the gate, so a failure can be scripted while the request waits. A count of 2
    // makes the next two requests throw and the third succeed.
    if (int& failing = failures[operation]; failing > 0) {
        --failing;
        throw AppFailure(QStringLiteral("%1 failed").arg(operation), QStringLiteral("test"));
    }
}

QCoro::Task<WebrtcCredentials> GatedSoftphoneRepository::mintToken() {
    co_await pass(QStringLiteral("mintToken"), Json::object());
    // A copy: QCoro moves from an lvalue handed to co_return.
    co_return WebrtcCredentials(credentials);
}

QCoro::Task<OutboundIntent> GatedSoftphoneRepository::registerOutboundIntent(QString clientCallId,
                                                                            std::optional<QString> fromNumber,
                                                                            QString toNumber) {
    Json body = Json::object();
    body["client_call_id"] = clientCallId.toStdString();
    body["to_number"] = toNumber.toStdString();
    if (fromNumber) {
        body["from_number"] = fromNumber->toStdString();
    }
    co_await pass(QStringLiteral("registerOutboundIntent"), body);
    // Reached only if pass did not throw, so a failed request takes no call log id.
    co_return OutboundIntent{nextCallLogId(), fromNumber.value_or(QStringLiteral("+12125550100")), contactName};
}

QCoro::Task<InboundInvitation> GatedSoftphoneRepository::registerInboundInvitation(
    std::optional<QString> callControlId, QString callId, QString fromNumber, std::optional<QString>, QString,
    QString toNumber) {
    Json body = Json::object();
    body["call_id"] = callId.toStdString();
    // A missing control id is logged as an empty string, unlike `from_number` above, whose key is
    // left out. The two unnamed parameters are not logged.
    body["call_control_id"] = callControlId.value_or(QString()).toStdString();
    body["from_number"] = fromNumber.toStdString();
    body["to_number"] = toNumber.toStdString();
    co_await pass(QStringLiteral("registerInboundInvitation"), body);
    co_return InboundInvitation{nextCallLogId(), fromNumber, std::nullopt, contactName};
}

QCoro::Task<> GatedSoftphoneRepository::sendToVoicemail(QString callLogId) {
    Json body = Json::object();
    body["call_log_id"] = callLogId.toStdString();
    co_await pass(QStringLiteral("sendToVoicemail"), body);
}

QCoro::Task<> GatedSoftphoneRepository::forceHangup(QString callLogId, std::optional<QDateTime> answeredAt) {
    Json body = Json::object();
    body["call_log_id"] = callLogId.toStdString();
    // A call that was never answered has no `answered_at` key. Otherwise the time is written in
    // UTC with milliseconds, so 14:00:00.250 at two hours ahead ends in 12:00:00.250Z and tests
    // can compare exact text.
    if (answeredAt) {
        body["answered_at"] = answeredAt->toUTC().toString(Qt::ISODateWithMs).toStdString();
    }
    co_await pass(QStringLiteral("forceHangup"), body);
}

supabase::Subscription GatedSoftphoneRepository::watchCallStatus(QString callLogId,
                                                                std::function<void(const QString&)> onStatus) {
    // The flag clears itself as it is read, so only one watch fails and the next can start.
    if (std::exchange(failWatch, false)) {
        throw std::runtime_error("the status watch could not start");
    }
    const int id = ++m_nextWatcher;
    m_watchers[id] = {callLogId, std::move(onStatus)};
    // Ending the subscription removes just this id, so several watches on one call log stay
    // independent. The callback holds `this`, so the repository has to outlive it.
    return supabase::Subscription([this, id] { m_watchers.erase(id); });
}

std::vector<GatedSoftphoneRepository::Request> GatedSoftphoneRepository::requestsTo(const QString& operation) const {
    std::vector<Request> matching;
    for (const Request& request : requests) {
        if (request.operation == operation) {
            matching.push_back(request);
        }
    }
    return matching;
}

void GatedSoftphoneRepository::reportStatus(const QString& callLogId, const QString& status) {
    const auto watchers = m_watchers;  // a watcher may end its watch while it hears the status
    for (const auto& [id, watcher] : watchers) {
        // The copy still lists watches ended by an earlier callback in this loop; checking the
        // live map keeps them from being called.
        if (watcher.first == callLogId && m_watchers.count(id) > 0) {
            watcher.second(status);
        }
    }
}

int GatedSoftphoneRepository::watcherCount(const QString& callLogId) const {
    int count = 0;
    for (const auto& [id, watcher] : m_watchers) {
        count += watcher.first == callLogId ? 1 : 0;
    }
    return count;
}

}  // namespace zelmo::testing
