/*
 * Checks what the audio device dialog shows for a given set of devices, and how it behaves when
 * the softphone refuses a change. open() hands the dialog a ready-made probe result and settles,
 * so a test starts with the devices already shown. The tests then work the pickers and switches
 * and compare the dialog with what the test softphone recorded.
 */
#include "calling_fixture.h"

#include "features/softphone/presentation/audio_device_dialog.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>

using namespace zelmo;

namespace {

RtcMediaDevice device(const QString& id, const QString& label, const QString& kind) { return {id, label, kind, false}; }

class AudioDeviceDialogTest : public test::CallingFixture {
protected:
    // `input` is the id of the microphone chosen earlier and may name a device that is not in the
    // probe. No choice is passed for the speaker.
    AudioDeviceDialog* open(AudioDeviceProbe probe, std::optional<QString> input = std::nullopt) {
        auto* dialog = new AudioDeviceDialog(*container, std::move(probe), std::move(input), std::nullopt, window.get());
        dialog->ask();
        settle();
        return dialog;
    }
    static QStringList texts(const QWidget* dialog) {
        QStringList all;
        for (const auto* label : dialog->findChildren<PlainLabel*>()) {
            all.append(label->text());
        }
        return all;
    }
    static QStringList items(AppDropdown* dropdown) {
        QStringList all;
        for (int i = 0; i < dropdown->combo()->count(); ++i) {
            all.append(dropdown->combo()->itemText(i));
        }
        return all;
    }
};

TEST_F(AudioDeviceDialogTest, WithoutDevicesItNamesTheSystemDefaultsOrTheMissingMicrophone) {
    // Both probes in this test list no devices, so the flag alone decides between the system
    // default labels and the message about the missing microphone.
    AudioDeviceDialog* dialog = open({{}, true, {}});
    EXPECT_EQ(dialog->microphonePicker(), nullptr);
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("System default microphone")));
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("System default speaker")));

    dialog = open({{}, false, {}});
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("No microphone detected. Check system privacy permissions.")));
}

TEST_F(AudioDeviceDialogTest, DevicePickersNameUnlabelledDevicesAndFallBackToTheFirst) {
    // m1 and s1 have no label, so the pickers name them by their kind. "gone" matches neither
    // microphone, so the first one, m1, is selected.
    AudioDeviceDialog* dialog = open({{device("m1", "", "audioinput"), device("m2", "Headset", "audioinput")},
                                      true,
                                      {device("s1", "", "audiooutput")}},
                                     QStringLiteral("gone"));
    EXPECT_EQ(items(dialog->microphonePicker()), (QStringList{"Default microphone", "Headset"}));
    EXPECT_EQ(dialog->microphonePicker()->currentValue(), QVariant(QStringLiteral("m1")));
    EXPECT_EQ(items(dialog->speakerPicker()), QStringList{"Default speaker"});

    dialog->chooseInput(QStringLiteral("m2"));
    settle();
    // Just m2 is recorded, which also shows that falling back to m1 on opening sent no choice to
    // the softphone.
    EXPECT_EQ(softphone().selectedInputs, std::vector<QString>{QStringLiteral("m2")});
    EXPECT_EQ(dialog->microphonePicker()->currentValue(), QVariant(QStringLiteral("m2")));

    // A refused choice shows the error and keeps the device in use.
    softphone().failDevices = true;
    choose(dialog->microphonePicker(), 0);
    settle();
    EXPECT_EQ(toasts().size(), 1);
    EXPECT_EQ(dialog->microphonePicker()->currentValue(), QVariant(QStringLiteral("m2")));
}

TEST_F(AudioDeviceDialogTest, ProcessingSettingsShowWhatTheSoftphoneStored) {
    AudioDeviceDialog* dialog = open({});
    EXPECT_EQ(items(dialog->noisePicker()), (QStringList{"Off", "Standard", "Enhanced (Windows WebRTC APM)"}));
    EXPECT_EQ(dialog->noisePicker()->currentValue(), QVariant(QStringLiteral("standard")));
    choose(dialog->noisePicker(), 2);
    // The switch starts out on, so one click turns echo cancellation off.
    dialog->echoSwitch()->click();
    settle();
    EXPECT_EQ(softphone().current().noiseCancellation(), NoiseCancellationMode::enhanced);
    EXPECT_FALSE(softphone().current().echoCancellation());
    EXPECT_FALSE(dialog->echoSwitch()->isChecked());

    // A refused switch returns to the stored value without a toast, unlike the refused device
    // choice in the test above.
    softphone().failDevices = true;
    dialog->gainSwitch()->click();
    settle();
    EXPECT_TRUE(dialog->gainSwitch()->isChecked());
    EXPECT_TRUE(toasts().isEmpty());
}

}  // namespace
