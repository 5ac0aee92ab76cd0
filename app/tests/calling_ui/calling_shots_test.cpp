/*
 * Draws the calling page at desktop and phone widths, then the disposition and audio device
 * dialogs, and saves each as a picture. One routine walks through the idle, in-call and failed
 * states and runs once per theme, with a suffix that keeps the file names apart. Each shot builds
 * on the window and softphone state left by the one before, so the order of the steps matters.
 */
#include "../widgets/ui_shot.h"
#include "calling_fixture.h"

#include "core/theme/app_theme.h"
#include "features/softphone/presentation/audio_device_dialog.h"
#include "features/softphone/presentation/calling_center_screen.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/phone_calling_home.h"
#include "features/softphone/presentation/phone_dial_pad.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zelmo;
using ringlane::CallState;

namespace {

// Renders the calling page, its phone-style views and its dialogs for people to look at. The checks
// only make sure something real was drawn.
class CallingShotsTest : public test::CallingFixture {
protected:
    // Without a font the pictures would hold no readable text, so that counts as a failure and
    // does not pass as an empty drawing.
    CallingShotsTest() { EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font"; }
    // The theme is applied to the whole application and outlives the test, so the light one is put
    // back for whatever runs next in this process.
    ~CallingShotsTest() override { AppTheme::light().applyTo(*qApp); }

    void save(QWidget* widget, const QString& name) {
        settle();
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), name);
    }

    // The caller ID matches the line number of the sample call, so the page and the call agree on
    // the line in use.
    SoftphoneState onCall() const {
        return test::softphoneState(SoftphoneStatus::registered, CallState::active)
            .copyWith({.callerIdNumber = QStringLiteral("+12125550111")});
    }

    // The suffix ends each file name: width 600 with "_dark" gives calling_center_600_dark and
    // calling_center_600_call_dark.
    void shootAll(const QString& suffix) {
        for (const int width : {600, 1280}) {
            // Set before the page opens, because the previous width ended on an active call.
            setState(test::softphoneState(SoftphoneStatus::registered).copyWith({.callerIdNumber = QStringLiteral("+12125550111")}));
            openScreen(width, 820);
            screen->numberField()->setText(QStringLiteral("(212) 555-0101"));
            save(window.get(), QStringLiteral("calling_center_%1%2").arg(width).arg(suffix));
            setState(onCall());
            save(window.get(), QStringLiteral("calling_center_%1_call%2").arg(width).arg(suffix));
        }
        // Built from a fresh state, so the call left over from the loop disappears along with the
        // registration.
        setState(test::softphoneState(SoftphoneStatus::failed)
                     .copyWith({.errorMessage = QStringLiteral("Registration failed: the token was refused.")}));
        openScreen(1280, 820);
        save(window.get(), QStringLiteral("calling_center_failed%1").arg(suffix));

        // At this width the page is used through its phone view. The failed state from above still
        // holds for the first of these shots.
        openScreen(400, 780);
        save(window.get(), QStringLiteral("phone_home_failed%1").arg(suffix));
        setState(test::softphoneState(SoftphoneStatus::registered));
        save(window.get(), QStringLiteral("phone_home%1").arg(suffix));
        screen->numberField()->setText(QStringLiteral("(212) 555-0101"));
        screen->phoneHome()->_openDialPad();
        settle();
        save(screen->phoneHome()->dialPadSheet(), QStringLiteral("phone_dial_pad%1").arg(suffix));
        // The sheet is closed before the in-call shot, which captures the whole window.
        screen->phoneHome()->dialPadSheet()->reject();
        setState(onCall());
        save(window.get(), QStringLiteral("phone_in_call%1").arg(suffix));
    }
};

TEST_F(CallingShotsTest, CallingCentrePhoneViewsAndDialogs) {
    shootAll(QString());

    // The shots above end on an active call in a window 400 wide; the dialogs are drawn over an
    // idle page with room around them.
    setState(test::softphoneState(SoftphoneStatus::registered));
    resizeWindow(1280, 820);
    // The returned task is dropped since the answer does not matter here; the dialog is looked up
    // among the window's children instead.
    DispositionDialog::show(window.get(), *container, *onCall().call());
    settle();
    DispositionDialog* dialog = window->findChild<DispositionDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->chooseDisposition(QStringLiteral("d3"));
    dialog->setCallback(QDateTime(QDate(2026, 3, 6), QTime(15, 30)));
    dialog->notes()->setPlainText(QStringLiteral("Asked us to stop calling."));
    save(dialog, QStringLiteral("disposition_dialog_dnc"));
    dialog->cancelButton()->click();

    // The second microphone has an empty name, so the picture also shows how an unnamed device is
    // listed.
    softphone().probe = {{{QStringLiteral("m1"), QStringLiteral("Built-in microphone"), QStringLiteral("audioinput"), true},
                          {QStringLiteral("m2"), QString(), QStringLiteral("audioinput"), false}},
                         true,
                         {{QStringLiteral("s1"), QStringLiteral("Speakers"), QStringLiteral("audiooutput"), true}}};
    auto* audio = new AudioDeviceDialog(*container, softphone().probe, std::nullopt, std::nullopt, window.get());
    audio->ask();
    save(audio, QStringLiteral("audio_devices_dialog"));
    audio->reject();
}

TEST_F(CallingShotsTest, DarkTheme) {
    // Applied before shootAll() opens a page, so the widgets are created under the dark theme; the
    // destructor undoes it.
    AppTheme::dark().applyTo(*qApp);
    shootAll(QStringLiteral("_dark"));
}

}  // namespace
