#pragma once

#include "core/errors/app_failure.h"
#include "features/softphone/application/softphone_controller.h"

#include "base/manual_clock.h"

#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace zelmo::test {

// A softphone controller whose state the test sets and whose operations it records. Answers to an
// invite take `answerDelay` on the manual clock and then fail with `answerFailure` when one is set.
class FakeSoftphone : public SoftphoneController {
public:
    explicit FakeSoftphone(ManualClock& clock) : m_clock(clock) {}

    SoftphoneState build(state::Ref& ref) override;
    void set(SoftphoneState next) { setState(std::move(next)); }
    const SoftphoneState& current() const { return state(); }

    QCoro::Task<> connect() override;
    QCoro::Task<> dial(QString number, std::optional<QString> fromNumber = std::nullopt) override;
    QCoro::Task<> acceptIncoming() override;
    QCoro::Task<> declineIncoming() override;
    QCoro::Task<> hangup() override;
    void clearFinishedCall() override { ++clears; }
    void toggleMute() override { ++mutes; }
    void toggleHold() override { ++holds; }
    void sendDigit(QString digit) override { digits += digit; }
    QCoro::Task<> setNoiseCancellation(NoiseCancellationMode mode) override;

    SoftphoneState initial;
    int connects = 0;
    std::vector<std::pair<QString, std::optional<QString>>> dialled;
    std::optional<AppFailure> dialFailure;
    // Dials as the real controller does: the call is shown (connecting) while the dial still runs,
    // which ends `dialTail` later on the manual clock.
    bool dialShowsCall = false;
    std::chrono::milliseconds dialTail{300};
    int accepts = 0;
    int declines = 0;
    std::chrono::milliseconds answerDelay{1000};
    std::optional<AppFailure> answerFailure;
    int hangups = 0;
    int clears = 0;
    int mutes = 0;
    int holds = 0;
    QString digits;
    std::vector<NoiseCancellationMode> noiseModes;

private:
    QCoro::Task<> answer();

    ManualClock& m_clock;
};

}  // namespace zelmo::test
