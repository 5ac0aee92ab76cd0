/*
 * Checks the softphone's value types and number rules without a backend, an event loop or a real
 * call. SoftphoneState and ActiveCall are not changed in place: each copyWith returns a new record
 * with the named fields replaced, and the tests compare old and new. The later tests turn a state
 * into microphone constraints and normalise the numbers of an incoming invite. Most cases sit in
 * tables walked by a loop, and several failure messages name the input that broke the rule.
 */
#include "base/manual_clock.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/domain/invite_numbers.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "features/softphone/domain/softphone_state.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using ringlane::CallState;

// A call with a fixed id and number, so that the cases built from it differ in their state alone.
ActiveCall callIn(CallState state) {
    return ActiveCall({.clientCallId = QStringLiteral("c-1"), .remoteNumber = QStringLiteral("+12125550101"), .state = state});
}

TEST(SoftphoneState, InitialRecordAndCopyRules) {
    const SoftphoneState initial;
    EXPECT_EQ(initial.status(), SoftphoneStatus::idle);
    EXPECT_EQ(initial.status().label(), QStringLiteral("Not connected"));
    EXPECT_FALSE(initial.call() || initial.incoming() || initial.callerIdNumber() || initial.errorMessage());
    EXPECT_FALSE(initial.canReceiveInbound());
    EXPECT_EQ(initial.noiseCancellation(), NoiseCancellationMode::standard);
    EXPECT_TRUE(initial.echoCancellation() && initial.autoGainControl());
    EXPECT_FALSE(initial.speakerphoneEnabled());

    // An empty change set must give back an equal record; a field left out means "keep", so
    // emptying an optional field takes its clear flag.
    EXPECT_EQ(initial.copyWith({}), initial);
    const SoftphoneState failed = initial.copyWith({.status = SoftphoneStatus::failed, .errorMessage = QStringLiteral("x")});
    EXPECT_EQ(failed.status().label(), QStringLiteral("Registration failed"));
    // A clear flag wins over a value for the same field.
    EXPECT_FALSE(failed.copyWith({.errorMessage = QStringLiteral("y"), .clearError = true}).errorMessage());
    const SoftphoneState withNumber = initial.copyWith({.callerIdNumber = QStringLiteral("+12125550111")});
    EXPECT_FALSE(withNumber.copyWith({.clearCallerId = true}).callerIdNumber());
    // Changing the status leaves the caller id alone, as it is neither given nor cleared.
    EXPECT_EQ(withNumber.copyWith({.status = SoftphoneStatus::registered}).callerIdNumber(), QStringLiteral("+12125550111"));
}

TEST(SoftphoneState, OnlyACallThatIsUpCounts) {
    const struct {
        CallState state;
        bool hasCall;
    } cases[] = {{CallState::connecting, true}, {CallState::ringing, true},     {CallState::active, true},
                 {CallState::held, true},       {CallState::reconnecting, true}, {CallState::done, false},
                 {CallState::dropped, false}};
    for (const auto& c : cases) {
        // The record holds a call in each case, so hasCall has to look at the call's state: a done
        // or dropped call is present but no longer counts.
        const SoftphoneState state = SoftphoneState().copyWith({.call = callIn(c.state)});
        EXPECT_EQ(state.hasCall(), c.hasCall) << static_cast<int>(c.state);
        EXPECT_EQ(state.isBusy(), c.hasCall) << static_cast<int>(c.state);
    }
    // An incoming call that is still ringing makes the softphone busy without being a call of its
    // own, which is where isBusy and hasCall part.
    const SoftphoneState ringing = SoftphoneState().copyWith({.incoming = IncomingCall{.callId = QStringLiteral("i-1")}});
    EXPECT_FALSE(ringing.hasCall());
    EXPECT_TRUE(ringing.isBusy());
}

TEST(ActiveCall, DisplayNameAndElapsedTime) {
    // The contact name is trimmed before use, and a missing or blank one falls back to the number:
    // "  Ada Answers " shows as "Ada Answers", three spaces show as +12125550101.
    const struct {
        std::optional<QString> contact;
        QString shown;
    } names[] = {{std::nullopt, QStringLiteral("+12125550101")},
                 {QStringLiteral("   "), QStringLiteral("+12125550101")},
                 {QStringLiteral("  Ada Answers "), QStringLiteral("Ada Answers")}};
    for (const auto& n : names) {
        EXPECT_EQ(ActiveCall({.remoteNumber = QStringLiteral("+12125550101"), .contactName = n.contact}).displayName(), n.shown);
    }

    ManualClock clock;
    const ActiveCall dialled({.remoteNumber = QStringLiteral("+1"), .startedAt = clock.now()});
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(dialled.elapsed(clock), std::chrono::seconds(5));
    // Until the answer, elapsed time counts from startedAt, here 5 s. Once answeredAt is set it
    // counts from there, so 3 s later it reads 3 s and not 8 s.
    const ActiveCall answered = dialled.copyWith({.answeredAt = clock.now(), .state = CallState::active});
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(answered.elapsed(clock), std::chrono::seconds(3));
    EXPECT_EQ(answered.remoteNumber(), dialled.remoteNumber());
    EXPECT_EQ(answered.copyWith({}).answeredAt(), answered.answeredAt());
}

TEST(MicrophoneConstraints, OnlyModeOffTurnsNoiseSuppressionOff) {
    for (const NoiseCancellationMode mode : {NoiseCancellationMode::off, NoiseCancellationMode::standard, NoiseCancellationMode::enhanced}) {
        // Echo cancellation is switched off here while gain control keeps its default of on, which
        // shows that the noise mode affects neither of them.
        const SoftphoneState state = SoftphoneState().copyWith({.noiseCancellation = mode, .echoCancellation = false});
        const ringlane::AudioConstraints call = MicrophoneConstraints::forCall(state);
        EXPECT_EQ(call.noiseSuppression, mode != NoiseCancellationMode::off) << mode.wire().toStdString();
        EXPECT_FALSE(call.echoCancellation);
        EXPECT_TRUE(call.autoGainControl);
        // Without a chosen device, the capture constraints are the call's constraints as a map; a
        // device id is the addition tested below.
        EXPECT_EQ(MicrophoneConstraints::forCapture(state, std::nullopt), call.toMap());
    }
    const Json withDevice = MicrophoneConstraints::forCapture(SoftphoneState(), QStringLiteral("mic-2"));
    EXPECT_EQ(withDevice["deviceId"], "mic-2");
    // An unknown wire value falls back to standard rather than failing.
    EXPECT_EQ(NoiseCancellationMode::fromWire(QStringLiteral("loud")), NoiseCancellationMode::standard);
    EXPECT_EQ(NoiseCancellationMode::fromWire(QStringLiteral("enhanced")), NoiseCancellationMode::enhanced);
}

// The caller's number is used unless it is our own, in which case the callee's is. With own number
// +12125550111 as caller and (212) 555-0102 as callee, "from" becomes +12125550102 and "to" is our
// number. When both sides are ours, both results are too. An unknown own number leaves the sides
// as they came, and text such as "anonymous" that is no phone number gives an empty string.
TEST(InviteNumbers, CallerIsTheFirstNumberThatIsNotOurs) {
    const QString own = QStringLiteral("+12125550111");
    const struct {
        std::optional<QString> caller;
        std::optional<QString> callee;
        std::optional<QString> ownNumber;
        QString from;
        QString to;
    } cases[] = {
        {QStringLiteral("+12125550101"), own, own, QStringLiteral("+12125550101"), own},
        // Gateways that put us on the caller side: the callee is the caller.
        {own, QStringLiteral("(212) 555-0102"), own, QStringLiteral("+12125550102"), own},
        {QStringLiteral("2125550103"), QStringLiteral("+12125550111"), std::nullopt, QStringLiteral("+12125550103"), own},
        {own, own, own, own, own},
        {QStringLiteral("anonymous"), std::nullopt, std::nullopt, QString(), QString()},
    };
    for (const auto& c : cases) {
        ringlane::IncomingInviteParams invite;
        invite.callerIdNumber = c.caller;
        invite.calleeIdNumber = c.callee;
        const InviteNumbers numbers = InviteNumbers::of(invite, c.ownNumber);
        EXPECT_EQ(numbers.from, c.from) << c.caller.value_or(QString()).toStdString();
        EXPECT_EQ(numbers.to, c.to) << c.caller.value_or(QString()).toStdString();
    }
}

TEST(Phone, DemoNumbersAreDialable) {
    // Covers the twelve numbers from +12125550100 to +12125550111; each is already in E.164 form
    // and must come back unchanged.
    for (int last = 100; last <= 111; ++last) {
        const QString number = QStringLiteral("+12125550%1").arg(last);
        EXPECT_EQ(Phone::toE164(number), number);
    }
    // Ten digits with punctuation lose the punctuation and gain the +1 prefix.
    EXPECT_EQ(Phone::toE164(QStringLiteral("(212) 555-0101")), QStringLiteral("+12125550101"));
}

}  // namespace
}  // namespace zelmo
