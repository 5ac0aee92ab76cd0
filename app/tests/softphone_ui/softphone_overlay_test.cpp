/*
 * Drives a SoftphoneOverlay in a real window and checks which of its layers exist, where they sit
 * and how they change over. A test signs in, shows the overlay at a chosen size, pushes a
 * softphone state into the fake controller and reads the resulting widgets back. Time comes from
 * the fixture's manual clock, so a fade or resize can be held halfway through and inspected.
 * Pushing a state settles the event loop without advancing that clock, which is why the checks
 * right after a change see the first instant of an animation.
 */
#include "softphone_ui_fixture.h"

#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/corner_switcher.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "features/softphone/presentation/widgets/fading_picture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>


using namespace zelmo;

namespace {

using test::SoftphoneUiFixture;
using ringlane::CallState;

// Adds ways to read a cross-fade from outside: the old look is a picture laid over the host, the
// new look a widget whose opacity effect rises.
class SoftphoneOverlayTest : public SoftphoneUiFixture {
protected:
    // Pictures of an old look still fading over `host`.
    static QList<detail::FadingPicture*> fading(const QWidget* host) {
        QList<detail::FadingPicture*> shown;
        // Looks at direct children only, so a picture fading inside a nested widget is not counted
        // for this host.
        for (detail::FadingPicture* picture : host->findChildren<detail::FadingPicture*>(Qt::FindDirectChildrenOnly)) {
            if (picture->isVisible()) {
                shown << picture;
            }
        }
        return shown;
    }

    static qreal opacityOf(const QWidget* widget) {
        // A widget without an opacity effect paints plainly, which counts as fully opaque. The
        // cast yields null both for no effect and for an effect of another kind.
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }

    // Goes through the provider, as the other tests do, and leaves the clock alone, so a fade that
    // this starts is still at its first value on return.
    void openDialpad(bool open) {
        container->notifier(dialpadOpenProvider).set(open);
        settle();
    }
};

TEST_F(SoftphoneOverlayTest, BreakpointsDecideTheDockAndTheLayoutOfTheRingingCall) {
    // Both sides of each breakpoint: the expectations flip between 599 and 600 and stay the same
    // between 1099 and 1100.
    for (const int width : {599, 600, 1099, 1100}) {
        SCOPED_TRACE(width);
        signIn();
        showOverlay(width);
        setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
        const bool wide = width >= 600;
        EXPECT_EQ(overlay->dock() != nullptr, wide);
        ASSERT_NE(overlay->incomingOverlay(), nullptr) << "the ringing call shows at every width";
        EXPECT_EQ(overlay->incomingOverlay()->isDesktopLayout(), wide);
        EXPECT_EQ(overlay->incomingOverlay()->geometry(), overlay->rect());
        EXPECT_EQ(overlay->incomingOverlay()->showsBlurredBackdrop(), wide);
        if (wide) {
            const QWidget* panel = overlay->dock()->findChild<QWidget*>(QStringLiteral("dockPanel"));
            // The panel sits deeper in the widget tree, so its corner is mapped into the overlay's
            // coordinates before the two are compared.
            const QRect dock(panel->mapTo(overlay, QPoint(0, 0)), panel->size());
            // QRect::right() is left + width - 1, hence the extra 1. In a window 1100 wide, a
            // panel with its left at 700 and a width of 380 has right() 1079, and 1100 - 1079 - 1
            // gives a gap of 20.
            EXPECT_EQ(overlay->width() - dock.right() - 1, SoftphoneOverlay::kEdge);
            EXPECT_EQ(overlay->height() - dock.bottom() - 1, SoftphoneOverlay::kEdge);
            EXPECT_TRUE(overlay->dock()->isVisible());
        }
        // The window is shared by the passes and a widget takes one layout at a time, so the old
        // layout has to go before showOverlay() installs the next. The overlay pointer must not be
        // read again until showOverlay() has assigned it.
        delete window->layout();
        delete overlay;
        signOut();
    }
}

TEST_F(SoftphoneOverlayTest, SignedOutShowsThePageAlone) {
    showOverlay(1100);
    // The invite is set once, before the sign-in, and not repeated: signing in alone has to bring
    // up the layers for the state already held.
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    EXPECT_EQ(overlay->dock(), nullptr);
    EXPECT_EQ(overlay->incomingOverlay(), nullptr);
    signIn();
    EXPECT_NE(overlay->dock(), nullptr);
    EXPECT_NE(overlay->incomingOverlay(), nullptr);
}

TEST_F(SoftphoneOverlayTest, DialPadGivesWayToALiveCallAndReturnsAfterIt) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered});
    // The provider holds the user's wish to have the dial pad open. The overlay decides whether
    // the pad really shows, and the dock and the pad do not show together.
    container->notifier(dialpadOpenProvider).set(true);
    settle();
    EXPECT_EQ(overlay->dock(), nullptr);
    ASSERT_NE(overlay->dialpad(), nullptr);

    // A live call takes the corner for the dock without clearing the wish, so nobody has to open
    // the pad again after the call.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    EXPECT_EQ(overlay->dialpad(), nullptr);
    ASSERT_NE(overlay->dock(), nullptr);
    EXPECT_TRUE(container->read(dialpadOpenProvider)) << "the dial pad comes back once the call is over";

    // A finished call is still present in the state, yet it no longer counts as live: the open
    // dial pad wins over the dock here.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    EXPECT_EQ(overlay->dock(), nullptr);
    EXPECT_NE(overlay->dialpad(), nullptr);
}

TEST_F(SoftphoneOverlayTest, EachNewInviteStartsRingingAndWideningKeepsTheAction) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    IncomingCallOverlay* first = overlay->incomingOverlay();
    // The clock is not advanced after this, so the answer stays pending and the overlay stays in
    // its accepting state through the resize.
    first->accept();
    settle();
    resizeWindow(599);
    // Comparing the pointers proves that crossing the breakpoint rearranges the same overlay; a
    // rebuilt one would have lost the running action.
    ASSERT_EQ(overlay->incomingOverlay(), first);
    EXPECT_FALSE(first->isDesktopLayout());
    EXPECT_EQ(first->uiState(), IncomingCallUiState::accepting) << "switching layouts keeps the action running";

    // A different call id means a new overlay that starts out ringing, although the answer to c1
    // is still under way.
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c2"), std::nullopt, std::nullopt)});
    ASSERT_NE(overlay->incomingOverlay(), nullptr);
    EXPECT_NE(overlay->incomingOverlay(), first);
    EXPECT_EQ(overlay->incomingOverlay()->uiState(), IncomingCallUiState::ringing);

    setState({.status = SoftphoneStatus::registered});
    EXPECT_EQ(overlay->incomingOverlay(), nullptr);
    advance(std::chrono::seconds(1));  // the first answer completes after its overlay has gone
}

// The dock stays above the ringing call; on a window too small for both side by side at the middle,
// the call's card moves beside the dock (or above it) so that Accept and Decline are never under it.
TEST_F(SoftphoneOverlayTest, TheRingingCallsAnswersStayClearOfTheDock) {
    const struct {
        int width;
        int height;
    } windows[] = {{800, 600}, {1024, 700}, {1280, 720}, {700, 900}};
    for (const auto& size : windows) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        signIn();
        showOverlay(size.width, size.height);
        // The finished call keeps the dock up for its wrap-up while the invite rings, which gives
        // the overlap that this test is about.
        setState({.status = SoftphoneStatus::registered,
                  .call = call(CallState::done),
                  .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
        // Gives fades and moves time to finish, so that the rectangles are measured at rest.
        advance(std::chrono::seconds(1));
        ASSERT_NE(overlay->incomingOverlay(), nullptr);
        ASSERT_NE(overlay->dock(), nullptr);
        const QWidget* panel = overlay->dock()->findChild<QWidget*>(QStringLiteral("dockPanel"));
        const QRect dock(panel->mapTo(overlay, QPoint(0, 0)), panel->size());
        for (QAbstractButton* answer : overlay->incomingOverlay()->findChildren<QAbstractButton*>()) {
            // Buttons are picked by their text, and hidden ones are passed over because their
            // geometry says nothing about what can be clicked.
            if (answer->isVisible() && (answer->text() == QLatin1String("Accept") || answer->text() == QLatin1String("Decline"))) {
                const QRect shown(answer->mapTo(overlay, QPoint(0, 0)), answer->size());
                // Both rectangles are in overlay coordinates. Buttons that merely touch the dock's
                // edge pass, since intersects() needs a shared pixel.
                EXPECT_FALSE(shown.intersects(dock)) << answer->text().toStdString();
                EXPECT_TRUE(overlay->rect().contains(shown)) << answer->text().toStdString();
            }
        }
        delete window->layout();
        delete overlay;
        signOut();
    }
}

// A modal dialog (the outcome of the last call, say) would keep every click and key from the ringing
// call: it steps aside while the call rings, keeps what was typed, and comes back afterwards; one
// answered meanwhile stays closed.
TEST_F(SoftphoneOverlayTest, ARingingCallSetsOpenDialogsAsideUntilItIsAnswered) {
    signIn();
    showOverlay(1100);
    auto* outcome = new QDialog(overlay);
    auto* notes = new QLineEdit(outcome);
    outcome->setModal(true);
    outcome->open();
    notes->setText(QStringLiteral("Call back after five"));
    // A second dialog, opened over the first, is the one that gets closed while it is set aside.
    auto* closedMeanwhile = new QDialog(overlay);
    closedMeanwhile->open();
    settle();

    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    ASSERT_NE(overlay->incomingOverlay(), nullptr);
    EXPECT_FALSE(outcome->isVisible());
    // The query covers the whole application, so it fails if either of the two dialogs still
    // blocks input.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing keeps the keys from Accept and Decline";
    // Rejecting a dialog that is already hidden must take it off the list of those to bring back;
    // otherwise it would reappear when the ringing stops.
    closedMeanwhile->reject();

    setState({.status = SoftphoneStatus::registered});
    EXPECT_TRUE(outcome->isVisible());
    EXPECT_EQ(notes->text(), QStringLiteral("Call back after five"));
    EXPECT_FALSE(closedMeanwhile->isVisible());
    // Closed by hand so that no modal dialog is left open when the test ends.
    outcome->reject();
}

// One that opens while the call rings (the wrap-up's outcome, from the dock above the ringing call)
// waits for the call as well, until the answered call is over, so that End can be clicked meanwhile;
// a dialog opened during the live call opens as usual.
TEST_F(SoftphoneOverlayTest, ADialogOpenedWhileACallRingsWaitsForTheCall) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    ASSERT_NE(overlay->incomingOverlay(), nullptr);
    auto* outcome = new QDialog(overlay);
    outcome->setModal(true);
    outcome->open();
    settle();
    EXPECT_FALSE(outcome->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing keeps the clicks from Accept and Decline";
    EXPECT_TRUE(overlay->incomingOverlay()->isVisible());

    // The invite is replaced by a live call, as when it is answered. The end of the ringing alone
    // does not bring the dialog back.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    EXPECT_FALSE(outcome->isVisible()) << "the live call's controls stay usable";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Opened with the call already live, so it shows at once while the earlier dialog goes on
    // waiting.
    auto* later = new QDialog(overlay);
    later->open();
    settle();
    EXPECT_TRUE(later->isVisible());
    later->reject();

    // The call stays in the state as done, and that is enough to release the waiting dialog; the
    // wrap-up need not be over.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done)});
    EXPECT_TRUE(outcome->isVisible()) << "back once the call is over";
    outcome->reject();
}

// A call placed from a dialog (a contact's details, the outcome of the last call) puts it aside while
// the call is live, and it comes back when the call ends.
TEST_F(SoftphoneOverlayTest, ACallThatGoesLiveSetsOpenDialogsAsideUntilItEnds) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered});
    auto* details = new QDialog(overlay);
    details->setModal(true);
    details->open();
    settle();
    // Makes sure the dialog was really on screen, or the later check that it is hidden would prove
    // nothing.
    ASSERT_TRUE(details->isVisible());

    // Connecting already counts as live, and the step from connecting to active must not bring the
    // dialog back in between.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::connecting)});
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "End can be clicked";
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    EXPECT_FALSE(details->isVisible());

    setState({.status = SoftphoneStatus::registered});
    EXPECT_TRUE(details->isVisible());
    details->reject();
}

TEST_F(SoftphoneOverlayTest, DockAndDialPadCrossFadeWhileTheCornerResizesFromItsBottomRight) {
    signIn();
    showOverlay(1100);
    detail::CornerSwitcher* corner = overlay->corner();
    EXPECT_EQ(corner->size(), overlay->dock()->size()) << "the first panel arrives at its own size";
    EXPECT_FALSE(corner->isResizing());
    // The corner is pinned at its bottom right, so growth goes up and to the left and this point
    // has to hold through the moves that follow.
    const QPoint anchor = corner->geometry().bottomRight();

    // The dock's own growth (the no-number notice once registered) moves the corner too.
    const QSize before = corner->size();
    setState({.status = SoftphoneStatus::registered});
    // The dock has its final size at once, whereas the corner around it still has the old one and
    // catches up as the clock advances.
    const QSize dockSize = overlay->dock()->size();
    ASSERT_NE(dockSize, before);
    EXPECT_TRUE(corner->isResizing());
    EXPECT_EQ(corner->size(), before);
    // Goes 16 ms beyond the duration so that the last step has been taken too.
    advance(detail::CornerSwitcher::kResize + std::chrono::milliseconds(16));
    EXPECT_EQ(corner->size(), dockSize);
    EXPECT_EQ(corner->geometry().bottomRight(), anchor);
    EXPECT_TRUE(fading(corner).isEmpty()) << "the same panel does not fade";

    openDialpad(true);
    DialpadPanel* dialpad = overlay->dialpad();
    ASSERT_NE(dialpad, nullptr);
    const QSize dialpadSize = dialpad->size();
    ASSERT_NE(dialpadSize.height(), dockSize.height());
    EXPECT_EQ(corner->size(), dockSize) << "the move starts from the old panel's size";
    // At the first instant the old picture is opaque and the new panel fully transparent, so the
    // screen looks the same as before the switch.
    ASSERT_EQ(fading(corner).size(), 1);
    EXPECT_DOUBLE_EQ(fading(corner)[0]->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(opacityOf(dialpad), 0.0);

    advance(std::chrono::milliseconds(100));
    // The bounds use the smaller and the larger height, so the check holds whichever of the two
    // panels is taller.
    EXPECT_GT(corner->height(), qMin(dockSize.height(), dialpadSize.height()));
    EXPECT_LT(corner->height(), qMax(dockSize.height(), dialpadSize.height()));
    EXPECT_EQ(corner->geometry().bottomRight(), anchor);
    EXPECT_GT(opacityOf(dialpad), 0.0);
    ASSERT_EQ(fading(corner).size(), 1);
    EXPECT_LT(fading(corner)[0]->opacity(), 1.0);

    // Back before the move has ended: the corner turns from where it stands.
    const QSize midway = corner->size();
    openDialpad(false);
    ASSERT_NE(overlay->dock(), nullptr);
    EXPECT_EQ(overlay->dialpad(), nullptr);
    EXPECT_EQ(corner->size(), midway);
    // The interrupted fade is folded into a single new picture. A second one on top would show the
    // old looks stacked.
    EXPECT_EQ(fading(corner).size(), 1) << "one picture, holding what was on screen";

    advance(detail::CornerSwitcher::kResize + std::chrono::milliseconds(16));
    EXPECT_FALSE(corner->isResizing());
    EXPECT_EQ(corner->size(), dockSize);
    EXPECT_EQ(corner->geometry().bottomRight(), anchor);
    EXPECT_TRUE(fading(corner).isEmpty());
    // Asks for the effect itself because opacityOf() would return 1.0 both for a removed effect
    // and for one left at full opacity.
    EXPECT_EQ(overlay->dock()->graphicsEffect(), nullptr) << "the dock paints plainly again";
    EXPECT_EQ(overlay->dock()->mapTo(overlay, QPoint(0, 0)), corner->pos());
}

TEST_F(SoftphoneOverlayTest, RingingCallCrossFadesBetweenItsLayouts) {
    signIn();
    showOverlay(1100);
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c1"), std::nullopt, std::nullopt)});
    IncomingCallOverlay* ringing = overlay->incomingOverlay();
    ASSERT_NE(ringing, nullptr);
    // The first appearance has no earlier layout to fade from.
    EXPECT_TRUE(fading(ringing).isEmpty());

    resizeWindow(599);
    EXPECT_FALSE(ringing->isDesktopLayout());
    ASSERT_EQ(fading(ringing).size(), 1) << "the desktop card fades out over the narrow layout";
    EXPECT_EQ(fading(ringing)[0]->geometry(), ringing->rect());
    EXPECT_DOUBLE_EQ(fading(ringing)[0]->opacity(), 1.0);

    advance(std::chrono::milliseconds(120));
    ASSERT_EQ(fading(ringing).size(), 1);
    EXPECT_GT(fading(ringing)[0]->opacity(), 0.0);
    EXPECT_LT(fading(ringing)[0]->opacity(), 1.0);

    // Widened again mid-way: one fade, from what is on screen, to the desktop card.
    resizeWindow(1100);
    EXPECT_TRUE(ringing->isDesktopLayout());
    ASSERT_EQ(fading(ringing).size(), 1);
    // Counted from the widening, which came 120 ms into the first fade, so the new fade gets its
    // full run.
    advance(std::chrono::milliseconds(240 + 16));
    EXPECT_TRUE(fading(ringing).isEmpty());
    const QWidget* card = nullptr;
    for (const QWidget* shown : ringing->findChildren<QWidget*>(QStringLiteral("incomingCallCard"))) {
        // More than one widget can carry this name, so the loop keeps a visible one. If each of
        // them is hidden, card stays null and the assertion below fails.
        card = shown->isVisible() ? shown : card;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    // The same call with the caller's name found: the new name blends in.
    setState({.status = SoftphoneStatus::registered,
              .incoming = invite(QStringLiteral("c1"), QStringLiteral("Carl Caller"), QStringLiteral("k1"))});
    // The same call id keeps the overlay, even though the name and contact id have changed.
    ASSERT_EQ(overlay->incomingOverlay(), ringing);
    EXPECT_EQ(ringing->displayedName(), QStringLiteral("Carl Caller"));
    EXPECT_EQ(fading(ringing).size(), 1);
    advance(std::chrono::milliseconds(220 + 16));
    EXPECT_TRUE(fading(ringing).isEmpty());
}

}  // namespace
