/*
 * Draws the dock, the dial pad and the ringing call in their various states and saves each as a
 * picture, once in the light theme and as a smaller set in the dark one. Each helper builds its
 * own overlay, pushes states into the fake softphone, saves and then removes the layout and
 * overlay, so the helpers can run one after another in the same window. The session, the theme and
 * the providers outlive those overlays, so whatever a helper changes there has to be put back.
 */
#include "../widgets/ui_shot.h"
#include "softphone_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>

using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;
using ringlane::CallState;

// Renders the softphone's pieces for people to look at. The checks only make sure something real
// was drawn.
class SoftphoneShotsTest : public SoftphoneUiFixture {
protected:
    // Signs in once for the whole test: the helpers replace the overlay but keep the session.
    SoftphoneShotsTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        signIn();
    }
    // The theme is applied to the application, which outlives the test, so a dark run would
    // otherwise colour the tests after it.
    ~SoftphoneShotsTest() override { AppTheme::light().applyTo(*qApp); }

    // Settles first so that pending layout and repaint work is done before the widget is drawn.
    void save(QWidget* widget, const QString& name) {
        settle();
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), name);
    }

    // Walks a single overlay through the states. The prefix keeps the sets apart: "dark_" and the
    // state "ready" give "dark_dock_ready".
    void dockStates(const QString& prefix) {
        showOverlay(1100);
        const std::vector<std::pair<QString, SoftphoneState::Fields>> states{
            {QStringLiteral("ready"),
             {.status = SoftphoneStatus::registered, .callerIdNumber = QStringLiteral("+12125550111"), .canReceiveInbound = true}},
            {QStringLiteral("failed"),
             {.status = SoftphoneStatus::failed,
              .errorMessage = QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to "
                                             "provision one before you can place calls.")}},
            {QStringLiteral("no_number"),
             {.status = SoftphoneStatus::registered, .callerIdNumber = QStringLiteral("+12125550100")}},
            {QStringLiteral("ringing"), {.status = SoftphoneStatus::registered, .call = call(CallState::ringing)}},
            {QStringLiteral("active"), {.status = SoftphoneStatus::registered, .call = call(CallState::active)}},
            {QStringLiteral("held"), {.status = SoftphoneStatus::registered, .call = call(CallState::held)}},
            {QStringLiteral("wrap_up"), {.status = SoftphoneStatus::registered, .call = call(CallState::done)}},
        };
        for (const auto& [name, fields] : states) {
            setState(fields);
            save(overlay->dock(), prefix + QStringLiteral("dock_") + name);
        }
        // The loop ends on the finished call, so a live one is set again before the dock is
        // collapsed.
        setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
        overlay->dock()->setExpanded(false);
        save(overlay->dock(), prefix + QStringLiteral("dock_collapsed"));
        // Leaves the window without a layout, as the next showOverlay() needs it.
        delete window->layout();
        delete overlay;
    }

    // A page with some structure, so the blur behind the desktop card shows.
    static QWidget* samplePage() {
        auto* header = new PageHeader(QStringLiteral("Contacts"), QStringLiteral("Everyone the team calls and texts."));
        auto* body = new SectionCard(new EmptyState(MaterialIcons::icon(u"group"), QStringLiteral("No contacts yet"),
                                                    QStringLiteral("Contacts you add or import show here.")),
                                     QMargins(8, 8, 8, 8), QStringLiteral("All contacts"), {}, true);
        return new PageBody({header, body}, false);
    }

    // Shows one invite at the given width. With `failed` it also lets an answer fail first, so
    // that the picture shows the error.
    void ringing(const QString& name, int width, const IncomingCall& incoming, bool failed = false) {
        showOverlay(width, 780, samplePage());
        setState({.status = SoftphoneStatus::registered, .incoming = incoming});
        if (failed) {
            // The failure is in place before accept(), and the clock then moves by exactly the
            // fake's delay so that the answer comes back. It is cleared afterwards, or later
            // answers in the same test would fail as well.
            softphone->answerFailure = AppFailure(QStringLiteral("The call could not be answered."));
            overlay->incomingOverlay()->accept();
            advance(softphone->answerDelay);
            softphone->answerFailure.reset();
        }
        advance(std::chrono::milliseconds(900));  // mid-pulse
        save(window.get(), name);
        delete window->layout();
        delete overlay;
    }

    void dialpad(const QString& name) {
        // Filled before the overlay exists, because the provider copies this list when it is
        // computed.
        callerIds = {{QStringLiteral("n1"), QStringLiteral("Main line"), QStringLiteral("+12125550111")}};
        showOverlay(1100);
        setState({.status = SoftphoneStatus::registered});
        container->notifier(dialpadOpenProvider).set(true);
        advance(std::chrono::milliseconds(100));
        // Saves the whole overlay, since the dock's fading picture lies outside the dial pad
        // itself.
        save(overlay, name + QStringLiteral("_switching"));  // the dock fading out as the corner grows
        advance(std::chrono::milliseconds(300));  // past the fade
        overlay->dialpad()->input()->setText(QStringLiteral("2125550107"));
        save(overlay->dialpad(), name);
        // The wish to show the pad lives in the container and survives the overlay; left on, it
        // would open the pad in the next helper's overlay.
        container->notifier(dialpadOpenProvider).set(false);
        delete window->layout();
        delete overlay;
    }
};

TEST_F(SoftphoneShotsTest, DockDialPadAndIncomingCall) {
    dockStates(QString());
    dialpad(QStringLiteral("dialpad"));
    const IncomingCall known = invite(QStringLiteral("c1"), QStringLiteral("Carl Caller"), QStringLiteral("k1"));
    const IncomingCall unknown = invite(QStringLiteral("c2"), std::nullopt, std::nullopt);
    // The widths 1280 and 420 lie on either side of the 600 breakpoint, so the calls give the
    // desktop and the narrow layout in turn.
    ringing(QStringLiteral("incoming_desktop_known"), 1280, known);
    ringing(QStringLiteral("incoming_desktop_unknown"), 1280, unknown);
    ringing(QStringLiteral("incoming_desktop_failed"), 1280, invite(QStringLiteral("c3"), std::nullopt, std::nullopt), true);
    ringing(QStringLiteral("incoming_narrow_known"), 420, known);
    ringing(QStringLiteral("incoming_narrow_unknown"), 420, unknown);
    ringing(QStringLiteral("incoming_narrow_failed"), 420, invite(QStringLiteral("c4"), std::nullopt, std::nullopt), true);
}

TEST_F(SoftphoneShotsTest, DarkSet) {
    // Applied before the first overlay is built, so that its widgets start out with the dark
    // colours.
    AppTheme::dark().applyTo(*qApp);
    dockStates(QStringLiteral("dark_"));
    dialpad(QStringLiteral("dark_dialpad"));
    ringing(QStringLiteral("dark_incoming_desktop_known"), 1280,
            invite(QStringLiteral("c1"), QStringLiteral("Carl Caller"), QStringLiteral("k1")));
    ringing(QStringLiteral("dark_incoming_narrow_unknown"), 420, invite(QStringLiteral("c2"), std::nullopt, std::nullopt));
}

}  // namespace
