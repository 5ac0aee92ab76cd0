/*
 * Builds the audio device dialog and carries each choice to the softphone controller. A control's
 * signal starts a controller call, chooseDevice() or applyProcessing() awaits it, and render()
 * then sets the controls from m_input, m_output and m_state. Those three change only after a call
 * has succeeded, so a failed choice falls back to the previous value. The device lists come from
 * the probe given at construction and are not refreshed while the dialog is open.
 */
#include "features/softphone/presentation/audio_device_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/softphone/application/softphone_controller.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

PlainLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

QWidget* iconLine(const QIcon& icon, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* glyph = new QLabel(line);
    glyph->setPixmap(icon.pixmap(18, 18));
    row->addWidget(glyph);
    row->addWidget(new PlainLabel(text, line), 1);
    return line;
}

// The chosen device when it is still there, else the first.
QVariant shownDevice(const std::vector<RtcMediaDevice>& devices, const std::optional<QString>& chosen) {
    // `devices` must not be empty, because the fallback takes its front. render() keeps to this by
    // asking only for pickers that exist, and those are built only from non-empty lists.
    const bool present = chosen && std::any_of(devices.begin(), devices.end(),
                                               [&](const RtcMediaDevice& device) { return device.deviceId == *chosen; });
    return present ? *chosen : devices.front().deviceId;
}

}  // namespace

// Device pickers are created only for kinds the probe found, so m_microphone and m_speaker may
// stay null. The other controls are always built, and must be before the closing render(), which
// uses them unchecked.
AudioDeviceDialog::AudioDeviceDialog(state::ProviderContainer& container, AudioDeviceProbe probe,
                                     std::optional<QString> chosenInput, std::optional<QString> chosenOutput,
                                     QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_probe(std::move(probe)),
      m_input(std::move(chosenInput)),
      m_output(std::move(chosenOutput)),
      m_state(container.read(softphoneControllerProvider)) {
    setWindowTitle(QStringLiteral("Audio devices"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto* title = new PlainLabel(QStringLiteral("Audio devices"), this);
    title->setFont(Typography::title());
    column->addWidget(title);

    auto* content = new QWidget(this);
    content->setFixedWidth(kWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(heading(QStringLiteral("MICROPHONES"), content));
    // No listed inputs does not have to mean no microphone: the probe's separate flag decides
    // between naming the system default and showing the warning.
    if (m_probe.inputs.empty()) {
        if (m_probe.microphoneAvailable) {
            body->addWidget(iconLine(MaterialIcons::icon(u"mic", AppColors::muted()),
                                     QStringLiteral("System default microphone"), content));
        } else {
            auto* missing = new PlainLabel(QStringLiteral("No microphone detected. Check system privacy permissions."), content);
            missing->setWordWrap(true);
            Typography::setTextColor(missing, AppColors::danger());
            body->addWidget(missing);
        }
    } else {
        body->addWidget(deviceSection(m_probe.inputs, QStringLiteral("Microphone"), QStringLiteral("Default microphone"),
                                      m_microphone));
        // The returned task is dropped; a QCoro task starts at once and runs on without its
        // handle. chooseDevice() therefore has to report failures itself, as nobody awaits it
        // here.
        connect(m_microphone, &AppDropdown::valueChanged, this, [this](const QVariant& id) { chooseInput(id.toString()); });
    }

    body->addWidget(heading(QStringLiteral("SPEAKERS"), content));
    if (m_probe.outputs.empty()) {
        body->addWidget(iconLine(MaterialIcons::icon(u"volume_up", AppColors::muted()),
                                 QStringLiteral("System default speaker"), content));
    } else {
        body->addWidget(deviceSection(m_probe.outputs, QStringLiteral("Speaker"), QStringLiteral("Default speaker"), m_speaker));
        connect(m_speaker, &AppDropdown::valueChanged, this, [this](const QVariant& id) { chooseOutput(id.toString()); });
    }

    m_noise = new AppDropdown(QStringLiteral("Noise cancellation"), content);
    // Each item carries the mode's wire name as its value: fromWire() reads it back on a change
    // and render() selects the item by it.
    m_noise->addItem(QStringLiteral("Off"), NoiseCancellationMode(NoiseCancellationMode::off).wire());
    m_noise->addItem(QStringLiteral("Standard"), NoiseCancellationMode(NoiseCancellationMode::standard).wire());
    m_noise->addItem(QStringLiteral("Enhanced (Windows WebRTC APM)"),
                     NoiseCancellationMode(NoiseCancellationMode::enhanced).wire());
    connect(m_noise, &AppDropdown::valueChanged, this,
            [this](const QVariant& wire) { chooseNoiseCancellation(NoiseCancellationMode::fromWire(wire.toString())); });
    body->addWidget(m_noise);

    auto* echo = new SwitchRow(QStringLiteral("Echo cancellation"), QString(), content);
    auto* gain = new SwitchRow(QStringLiteral("Automatic gain control"), QString(), content);
    m_echo = echo->toggle();
    m_gain = gain->toggle();
    for (AppSwitch* toggle : {m_echo, m_gain}) {
        toggle->setFollowsClicks(false);  // the switch shows the stored value once it is stored
    }
    connect(m_echo, &AppSwitch::changeRequested, this, [this](bool on) { setEchoCancellation(on); });
    connect(m_gain, &AppSwitch::changeRequested, this, [this](bool on) { setAutoGainControl(on); });
    body->addWidget(echo);
    body->addWidget(gain);

    auto* note = new PlainLabel(QStringLiteral("The selected devices are used for new and active softphone audio."), content);
    note->setWordWrap(true);
    Typography::setMuted(note);
    body->addWidget(note);
    column->addWidget(content);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    StyleRoles::apply(close, StyleRole::Outlined);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addLayout(buttons);
    render();
}

// open() returns at once, so the wait for the end is the co_await. The dialog is not deleted here;
// that is left to the caller.
QCoro::Task<> AudioDeviceDialog::ask() {
    open();
    co_await whileAlive(this, dialogEnd(this));
}

SoftphoneController& AudioDeviceDialog::controller() const { return m_container.notifier(softphoneControllerProvider); }

QWidget* AudioDeviceDialog::deviceSection(const std::vector<RtcMediaDevice>& devices, const QString& caption,
                                          const QString& unnamed, AppDropdown*& picker) {
    // `picker` refers to the caller's member, which is set before returning so that the caller can
    // connect to it next. The dropdown gets its parent when the caller adds it to a layout.
    picker = new AppDropdown(caption);
    for (const RtcMediaDevice& device : devices) {
        // Devices without a label all show the same `unnamed` text; the id stored as the value
        // still tells them apart.
        picker->addItem(device.label.isEmpty() ? unnamed : device.label, device.deviceId);
    }
    return picker;
}

// Sets every control from the stored values. After a failed change this also puts a dropdown the
// user has already moved back to the earlier choice.
void AudioDeviceDialog::render() {
    if (m_microphone) {
        m_microphone->setCurrentValue(shownDevice(m_probe.inputs, m_input));
    }
    if (m_speaker) {
        m_speaker->setCurrentValue(shownDevice(m_probe.outputs, m_output));
    }
    m_noise->setCurrentValue(m_state.noiseCancellation().wire());
    m_echo->setChecked(m_state.echoCancellation());
    m_gain->setChecked(m_state.autoGainControl());
}

// Not a coroutine itself: it starts the controller call and hands the task to chooseDevice(),
// together with the member to fill in on success.
QCoro::Task<> AudioDeviceDialog::chooseInput(QString deviceId) {
    return chooseDevice(controller().selectAudioInput(deviceId), &AudioDeviceDialog::m_input, deviceId);
}

QCoro::Task<> AudioDeviceDialog::chooseOutput(QString deviceId) {
    return chooseDevice(controller().selectAudioOutput(deviceId), &AudioDeviceDialog::m_output, deviceId);
}

// The three processing settings share applyProcessing() and differ only in the controller call
// they start.
QCoro::Task<> AudioDeviceDialog::chooseNoiseCancellation(NoiseCancellationMode mode) {
    return applyProcessing(controller().setNoiseCancellation(mode));
}

QCoro::Task<> AudioDeviceDialog::setEchoCancellation(bool on) { return applyProcessing(controller().setEchoCancellation(on)); }

QCoro::Task<> AudioDeviceDialog::setAutoGainControl(bool on) { return applyProcessing(controller().setAutoGainControl(on)); }

// The member pointer lets one body serve both m_input and m_output. `deviceId` is taken by value
// because it is used after the await, when a reference to the caller's string could be dangling.
QCoro::Task<> AudioDeviceDialog::chooseDevice(QCoro::Task<> selection, std::optional<QString> AudioDeviceDialog::*chosen,
                                              QString deviceId) {
    try {
        co_await whileAlive(this, std::move(selection));
        // Reached only when the selection succeeded; after a failure the member keeps the old id
        // and render() shows that again.
        this->*chosen = deviceId;
    } catch (const OwnerGone&) {
        // OwnerGone is passed on before the general handler, so neither the toast nor render()
        // uses `this` afterwards.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    render();
}

QCoro::Task<> AudioDeviceDialog::applyProcessing(QCoro::Task<> change) {
    try {
        co_await whileAlive(this, std::move(change));
        // m_state is a snapshot that does not follow the controller, so it is read again once the
        // change is through. After a failure the old snapshot stays and render() returns the
        // controls to it.
        m_state = m_container.read(softphoneControllerProvider);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // A setting that could not be changed keeps showing the value in force, without a message.
    }
    render();
}

}  // namespace zelmo
