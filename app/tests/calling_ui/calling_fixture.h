#pragma once

#include "screen_fixture.h"

#include "features/contacts/domain/contact.h"
#include "features/softphone/application/softphone_controller.h"

#include <optional>
#include <vector>

namespace zelmo {
class CallingCenterScreen;
}

namespace zelmo::test {

// A softphone whose state the test sets and whose operations it records or makes fail.
class FakeSoftphone : public SoftphoneController {
public:
    SoftphoneState build(state::Ref&) override { return SoftphoneState(); }
    void set(const SoftphoneState& next) { setState(next); }
    SoftphoneState current() const { return state(); }

    QCoro::Task<> connect() override;
    QCoro::Task<> dial(QString number, std::optional<QString> fromNumber) override;
    QCoro::Task<> hangup() override;
    void clearFinishedCall() override { ++cleared; }
    void toggleMute() override { ++mutes; }
    void toggleHold() override { ++holds; }
    void sendDigit(QString digit) override { digits += digit; }
    QCoro::Task<> setSpeakerphone(bool enabled) override;
    QCoro::Task<> selectAudioInput(QString deviceId) override;
    QCoro::Task<> selectAudioOutput(QString deviceId) override;
    QCoro::Task<AudioDeviceProbe> probeAudioDevices() override;
    QCoro::Task<> setNoiseCancellation(NoiseCancellationMode mode) override;
    QCoro::Task<> setEchoCancellation(bool enabled) override;
    QCoro::Task<> setAutoGainControl(bool enabled) override;

    int connects = 0;
    int hangups = 0;
    int cleared = 0;
    int mutes = 0;
    int holds = 0;
    QString digits;
    std::vector<std::pair<QString, std::optional<QString>>> dials;
    std::vector<bool> speakerCalls;
    std::vector<QString> selectedInputs;
    bool failDial = false;
    bool failDevices = false;
    bool callUpAfterDial = false;
    AudioDeviceProbe probe;
};

// A registered or other softphone state, with a call in `callState` when one is given.
SoftphoneState softphoneState(SoftphoneStatus status, std::optional<ringlane::CallState> callState = std::nullopt,
                              bool incoming = false);

// The calling page's world: a fake softphone, caller IDs, dispositions and the contacts the backend
// lists.
class CallingFixture : public ScreenFixture {
protected:
    CallingFixture();

    // The calling page in the window at `width`.
    CallingCenterScreen* openScreen(int width, int height = 800);
    FakeSoftphone& softphone() const;
    void setState(const SoftphoneState& next);
    QString location() const { return router->currentLocation().text(); }

    // What the contact picker holds (read when the picker first loads).
    std::vector<Contact> contacts;
    CallingCenterScreen* screen = nullptr;
};

}  // namespace zelmo::test
