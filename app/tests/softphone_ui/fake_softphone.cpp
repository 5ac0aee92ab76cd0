/*
 * Records each operation asked of the fake and lets a test steer the outcome through public fields
 * and the manual clock, so dialling and answering can be held pending.
 */
#include "fake_softphone.h"

namespace zelmo::test {

SoftphoneState FakeSoftphone::build(state::Ref&) { return initial; }

QCoro::Task<> FakeSoftphone::connect() {
    ++connects;
    co_return;
}

QCoro::Task<> FakeSoftphone::dial(QString number, std::optional<QString> fromNumber) {
    // Recorded before the failure check, so a dial that throws still counts. The id below uses the
    // size after this step, so the first dial shows as dialled-1.
    dialled.emplace_back(number, fromNumber);
    if (dialFailure) {
        throw *dialFailure;
    }
    if (dialShowsCall) {
        ActiveCall::Fields call;
        call.clientCallId = QStringLiteral("dialled-%1").arg(dialled.size());
        call.remoteNumber = number;
        call.startedAt = m_clock.now().toLocalTime();
        call.state = ringlane::CallState::connecting;
        setState(state().copyWith({.call = ActiveCall(call)}));
        QCoro::Task<> placing = m_clock.sleep(dialTail);
        co_await std::move(placing);
    }
}

QCoro::Task<> FakeSoftphone::acceptIncoming() {
    ++accepts;
    QCoro::Task<> answering = answer();
    co_await std::move(answering);
}

QCoro::Task<> FakeSoftphone::declineIncoming() {
    ++declines;
    QCoro::Task<> answering = answer();
    co_await std::move(answering);
}

QCoro::Task<> FakeSoftphone::answer() {
    QCoro::Task<> waiting = m_clock.sleep(answerDelay);
    co_await std::move(waiting);
    // Checked after the sleep, so a test may set or reset the failure while the answer is still
    // pending.
    if (answerFailure) {
        throw *answerFailure;
    }
}

QCoro::Task<> FakeSoftphone::hangup() {
    ++hangups;
    co_return;
}

QCoro::Task<> FakeSoftphone::setNoiseCancellation(NoiseCancellationMode mode) {
    noiseModes.push_back(mode);
    co_return;
}

}  // namespace zelmo::test
