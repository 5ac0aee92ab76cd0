#pragma once

#include "features/softphone/domain/audio_device_probe.h"
#include "features/softphone/domain/noise_cancellation_mode.h"
#include "features/softphone/domain/softphone_state.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSwitch;
class SoftphoneController;

// "Audio devices": the microphone and speaker the softphone uses and its microphone processing. Works
// on what one probe found; each choice shows once its controller call has succeeded.
class AudioDeviceDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    AudioDeviceDialog(state::ProviderContainer& container, AudioDeviceProbe probe, std::optional<QString> chosenInput,
                      std::optional<QString> chosenOutput, QWidget* parent = nullptr);

    // Shows the dialog until "Close".
    QCoro::Task<> ask();

    QCoro::Task<> chooseInput(QString deviceId);
    QCoro::Task<> chooseOutput(QString deviceId);
    QCoro::Task<> chooseNoiseCancellation(NoiseCancellationMode mode);
    QCoro::Task<> setEchoCancellation(bool on);
    QCoro::Task<> setAutoGainControl(bool on);

    // Absent when there is no device of their kind.
    AppDropdown* microphonePicker() const { return m_microphone; }
    AppDropdown* speakerPicker() const { return m_speaker; }
    AppDropdown* noisePicker() const { return m_noise; }
    AppSwitch* echoSwitch() const { return m_echo; }
    AppSwitch* gainSwitch() const { return m_gain; }

private:
    SoftphoneController& controller() const;
    QWidget* deviceSection(const std::vector<RtcMediaDevice>& devices, const QString& caption, const QString& unnamed,
                           AppDropdown*& picker);
    void render();
    // Awaits a device selection, then records `deviceId` as chosen; a failure is shown as a toast.
    QCoro::Task<> chooseDevice(QCoro::Task<> selection, std::optional<QString> AudioDeviceDialog::*chosen, QString deviceId);
    // Awaits a processing change, then shows the state the controller holds.
    QCoro::Task<> applyProcessing(QCoro::Task<> change);

    state::ProviderContainer& m_container;
    const AudioDeviceProbe m_probe;
    std::optional<QString> m_input;
    std::optional<QString> m_output;
    SoftphoneState m_state;
    AppDropdown* m_microphone = nullptr;
    AppDropdown* m_speaker = nullptr;
    AppDropdown* m_noise;
    AppSwitch* m_echo;
    AppSwitch* m_gain;
};

}  // namespace zelmo
