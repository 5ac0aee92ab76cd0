#include "softphone_ui_fixture.h"

#include "features/softphone/presentation/call_keys.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/calling_choice_chip.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "shared/widgets/focus_ring.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace zelmo;

namespace {

using ringlane::CallState;
using test::SoftphoneUiFixture;

// A person who works without the mouse: every step of a call by key, over a page that has the focus.
class KeyboardCallTest : public SoftphoneUiFixture {
protected:
    KeyboardCallTest() {
        FocusRing::install();  // as the application's frame does
        signIn();
        frame = new QWidget;
        page = new QLineEdit(frame);
        page->setObjectName(QStringLiteral("pageField"));
        auto* column = new QVBoxLayout(frame);
        column->addWidget(page);
        column->addStretch(1);
        showOverlay(1100, 760, frame);
        setState({.status = SoftphoneStatus::registered, .callerIdNumber = QStringLiteral("+12125550111")});
        QApplication::setActiveWindow(window.get());
        page->setFocus();
        settle();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString nameOf(const QWidget* widget) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return button ? button->text() : QString();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focused() ? focused() : window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
    }
    void press(const QKeySequence& keys) {
        press(keys[0].key(), keys[0].keyboardModifiers());
    }
    // Presses Tab until the control with that caption has the focus; false when it never does.
    bool tabTo(const QString& caption) {
        for (int presses = 0; presses < 16; ++presses) {
            if (nameOf(focused()) == caption) {
                return true;
            }
            press(Qt::Key_Tab);
        }
        return false;
    }

    QWidget* frame = nullptr;
    QLineEdit* page = nullptr;
};

TEST_F(KeyboardCallTest, ACallRunsFromDialToOutcomeWithoutTheMouse) {
    softphone->dialShowsCall = true;

    // The phone's key takes the focus into the dock; Tab reaches the dial pad and Enter dials.
    press(CallKeys::focusPhone());
    ASSERT_NE(overlay->dock(), nullptr);
    ASSERT_TRUE(overlay->dock()->isAncestorOf(focused()));
    ASSERT_TRUE(tabTo(QStringLiteral("Dialer")));
    ASSERT_NE(FocusRing::current(), nullptr) << "the focused control shows a ring";
    EXPECT_EQ(FocusRing::current()->target(), focused());
    press(Qt::Key_Space);
    ASSERT_NE(overlay->dialpad(), nullptr);
    ASSERT_EQ(focused(), overlay->dialpad()->input()) << "the dial pad opens ready for the number";
    QTest::keyClicks(focused(), QStringLiteral("2125550101"));
    press(Qt::Key_Return);
    ASSERT_EQ(softphone->dialled.size(), 1u);
    EXPECT_TRUE(softphone->dialled.front().first.endsWith(QStringLiteral("2125550101")));
    advance(softphone->dialTail);

    // The call is up: hold and mute by their keys, with the page's field still in focus.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active)});
    page->setFocus();
    press(CallKeys::hold());
    press(CallKeys::mute());
    EXPECT_EQ(softphone->holds, 1);
    EXPECT_EQ(softphone->mutes, 1);
    // The controls come next in the Tab order after the page's first control, though the page made its
    // other controls after them (a page builds its parts as its data arrives), and name their keys.
    frame->layout()->addWidget(new QLineEdit(frame));
    overlay->dock()->setExpanded(true);  // builds its controls anew
    settle();
    page->setFocus();
    press(Qt::Key_Tab);
    EXPECT_TRUE(overlay->dock()->isAncestorOf(focused())) << "Tab from the page reaches the phone";
    for (const auto& [caption, key] : {std::pair{"Mute", CallKeys::mute()}, std::pair{"Hold", CallKeys::hold()},
                                       std::pair{"End", CallKeys::hangUp()}}) {
        ASSERT_TRUE(tabTo(QString::fromLatin1(caption))) << caption;
        EXPECT_EQ(focused()->toolTip(), CallKeys::toolTip(QString::fromLatin1(caption), key));
    }
    page->setFocus();
    press(CallKeys::hangUp());
    EXPECT_EQ(softphone->hangups, 1);

    // Another call rings and is answered by key, then ended.
    setState({.status = SoftphoneStatus::registered, .incoming = invite(QStringLiteral("c2"), std::nullopt, std::nullopt)});
    ASSERT_NE(overlay->incomingOverlay(), nullptr);
    press(CallKeys::answer());
    advance(softphone->answerDelay);
    EXPECT_EQ(softphone->accepts, 1);
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::active, true)});
    press(CallKeys::hangUp());
    EXPECT_EQ(softphone->hangups, 2);

    // The outcome: from the wrap-up to a chosen outcome and Save, by key.
    setState({.status = SoftphoneStatus::registered, .call = call(CallState::done, true)});
    press(CallKeys::focusPhone());
    ASSERT_TRUE(tabTo(QStringLiteral("Add disposition")));
    press(Qt::Key_Space);
    // The dialog deletes itself once closed, which a slow machine may see done by the end.
    QPointer<DispositionDialog> dialog = qobject_cast<DispositionDialog*>(QApplication::activeModalWidget());
    ASSERT_FALSE(dialog.isNull());
    ASSERT_FALSE(dialog->dispositionChips().isEmpty());
    ASSERT_TRUE(tabTo(dialog->dispositionChips().front()->text()));
    press(Qt::Key_Space);
    ASSERT_TRUE(dialog->disposition().has_value());
    ASSERT_TRUE(tabTo(QStringLiteral("Save")));
    press(Qt::Key_Space);
    // The fake call was never logged on the server: the dialog says so and closes, ending the wrap-up.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    EXPECT_EQ(softphone->clears, 1);
}

// A collapsed dock opens at the phone's key, so its controls can be reached.
TEST_F(KeyboardCallTest, ThePhonesKeyExpandsACollapsedDock) {
    overlay->dock()->setExpanded(false);
    settle();
    press(CallKeys::focusPhone());
    EXPECT_TRUE(overlay->dock()->isExpanded());
    EXPECT_TRUE(overlay->dock()->isAncestorOf(focused()));
}

}  // namespace
