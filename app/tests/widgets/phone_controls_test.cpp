/*
 * Checks the phone number chip and the quick call button by what a person would notice: menu
 * entries, tooltips, toasts, the clipboard, the current route and the dialog that explains a
 * blocked call. The fixture's container hands out a FakeLine in place of the softphone and keeps
 * it in line, so a test steers the object the controls talk to. A test sets the state, profile or
 * failure first, triggers a control, then reads the recorded dials and connects. One test uses its
 * own line, whose dial waits on the clock.
 */
#include "widget_fixture.h"

#include "core/errors/app_failure.h"
#include "core/notifications/toast_bar.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "shared/widgets/call_blocked_dialog.h"

#include "routing/router.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <QTest>

using namespace zelmo;

namespace {

// A softphone line the tests steer: its state, what dial does, and who is signed in.
class FakeLine : public SoftphoneLine {
public:
    // Controls already on screen follow the change at once, so a test can set a state and check a
    // tooltip on the next line.
    void set(SoftphoneLineState next) { setState(std::move(next)); }

    QCoro::Task<> dial(QString number) override {
        // Recorded before the failure is thrown, so a dial that fails still counts in the list.
        dialled << number;
        if (dialFailure) {
            throw *dialFailure;
        }
        // Makes this a coroutine although nothing is awaited, so the exception above travels
        // inside the task to whoever awaits it.
        co_return;
    }
    QCoro::Task<> connect() override {
        // Only counts; the state stays as the test set it, so a connect does not make the line
        // ready.
        ++connects;
        co_return;
    }
    std::optional<Profile> signedInProfile() const override { return profile; }

    QStringList dialled;
    int connects = 0;
    std::optional<AppFailure> dialFailure;
    std::optional<Profile> profile;
};

using Status = SoftphoneLineState::Status;

SoftphoneLineState lineState(Status status, bool hasCall = false, std::optional<QString> error = std::nullopt) {
    SoftphoneLineState state;
    state.status = status;
    state.hasCall = hasCall;
    state.errorMessage = std::move(error);
    return state;
}

PhoneNumberChip::Options chipOptions(bool isDnc, bool smsOptedOut = false, std::optional<QString> label = std::nullopt) {
    PhoneNumberChip::Options options;
    options.isDnc = isDnc;
    options.smsOptedOut = smsOptedOut;
    options.label = std::move(label);
    return options;
}

// The builder returns no widget because the tests only look at the router's location, never at a
// page.
routing::Route page(const char* path) {
    return {QString::fromLatin1(path), [](const routing::RouteState&) -> QWidget* { return nullptr; }};
}

class PhoneControlsTest : public test::WidgetFixture {
protected:
    // The factory stores each line it makes in the fixture, which gives the tests a handle on the
    // object behind the provider. The four routes are the start page and the three places the
    // controls lead to.
    PhoneControlsTest()
        : container({state::overrideWith(softphoneLineProvider, [this] {
              line = std::make_shared<FakeLine>();
              return line;
          })}),
          router({page("/"), page("/calling"), page("/sms"), page("/call-history")}, {}) {
        // Asks for the provider now so that the factory runs and line is set; several tests use
        // line before they build any control.
        container.notifier(softphoneLineProvider);
        column = new QVBoxLayout(window.get());
    }

    // The window owns each chip, and the chips stay in the column until the test ends. A test that
    // needs several menus builds a new chip for each one.
    PhoneNumberChip* chip(const std::optional<QString>& number, PhoneNumberChip::Options options = {}) {
        auto* widget = new PhoneNumberChip(container, router, number, options, window.get());
        column->addWidget(widget);
        // The chip needs its place and size from the layout before a test clicks on it.
        settle();
        return widget;
    }
    QuickCallButton* quickCall(const std::optional<QString>& number, bool isDnc = false) {
        auto* button = new QuickCallButton(container, router, number, isDnc, QStringLiteral("Call Ada Lovelace"), window.get());
        column->addWidget(button);
        settle();
        return button;
    }

    // Clicks the chip and returns the menu it opened (or none).
    static QMenu* openMenu(PhoneNumberChip* chip) {
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(4, 4));
        // Finds the first menu below the chip, or null when the click opened none; the tests for
        // missing and invalid numbers rely on the null.
        return chip->findChild<QMenu*>();
    }
    static QAction* item(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        // Records which entry was looked for, which a null result alone would not tell.
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    QString location() const { return router.currentLocation().text(); }
    // Tests that raise several toasts in a row read each message here, so they rely on the first
    // toast being the latest.
    QString toastText() const { return toasts().isEmpty() ? QString() : toasts().first()->message(); }
    // Null when no dialog is open. The first match is returned, so the dialog of one case has to
    // be gone before the next case looks for its own.
    CallBlockedDialog* dialog() const { return window->findChild<CallBlockedDialog*>(); }

    // Only the credential differs between the tests; nullopt stands for a signed-in person who has
    // none.
    static Profile profile(std::optional<QString> credentialId) {
        Profile::Fields fields;
        fields.id = QStringLiteral("u1");
        fields.fullName = QStringLiteral("Ada");
        fields.telnyxCredentialId = std::move(credentialId);
        return Profile(fields);
    }

    // Declared before the container because the container's factory assigns it; members are built
    // in this order and destroyed in reverse.
    std::shared_ptr<FakeLine> line;
    state::ProviderContainer container;
    routing::Router router;
    QVBoxLayout* column = nullptr;
};

TEST_F(PhoneControlsTest, AChipWithoutANumberShowsDashesAndNoMenu) {
    // A missing number and one made only of spaces must look the same.
    for (const std::optional<QString>& number : {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        PhoneNumberChip* none = chip(number);
        EXPECT_FALSE(none->hasNumber());
        EXPECT_EQ(none->findChild<QLabel*>()->text(), QStringLiteral("--"));
        EXPECT_TRUE(none->toolTip().isEmpty());
        EXPECT_EQ(openMenu(none), nullptr);
    }
}

TEST_F(PhoneControlsTest, TheMenuOffersWhatTheNumberAllows) {
    // The Do Not Call flag turns off both call and SMS, while an SMS opt-out turns off only SMS.
    // The label tells the reason just for the entry concerned: with the first flag SMS is disabled
    // but keeps its plain text.
    const struct {
        PhoneNumberChip::Options options;
        QString callText;
        bool callEnabled;
        QString smsText;
        bool smsEnabled;
        QString tooltip;
    } cases[] = {
        {{}, QStringLiteral("Call"), true, QStringLiteral("SMS"), true, QStringLiteral("Actions for (202) 555-0123")},
        {chipOptions(true), QStringLiteral("Call (blocked)"), false, QStringLiteral("SMS"), false,
         QStringLiteral("This number is on the Do Not Call list")},
        {chipOptions(false, true), QStringLiteral("Call"), true, QStringLiteral("SMS (opted out)"), false,
         QStringLiteral("Actions for (202) 555-0123")},
    };
    for (const auto& c : cases) {
        PhoneNumberChip* widget = chip(QStringLiteral("+12025550123"), c.options);
        EXPECT_EQ(widget->toolTip(), c.tooltip);
        QMenu* menu = openMenu(widget);
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Separators are written as a dash so that one comparison covers both the texts and
            // the place of the dividing line.
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        EXPECT_EQ(texts, (QStringList{c.callText, c.smsText, QStringLiteral("History"), QStringLiteral("-"),
                                      QStringLiteral("Copy number")}));
        EXPECT_EQ(item(menu, c.callText)->isEnabled(), c.callEnabled);
        EXPECT_EQ(item(menu, c.smsText)->isEnabled(), c.smsEnabled);
        EXPECT_TRUE(item(menu, QStringLiteral("History"))->isEnabled());
        EXPECT_TRUE(item(menu, QStringLiteral("Copy number"))->isEnabled());
        menu->close();
    }
}

TEST_F(PhoneControlsTest, ADncChipStrikesTheNumberThroughAndShowsThePill) {
    PhoneNumberChip* widget = chip(QStringLiteral("2025550123"), chipOptions(true, false, QStringLiteral("Primary")));
    QStringList texts;
    QLabel* number = nullptr;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        texts << label->text();
        // The label is found by its formatted text, which differs from the ten plain digits given
        // to the chip.
        if (label->text() == QStringLiteral("(202) 555-0123")) {
            number = label;
        }
    }
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->font().strikeOut());
    EXPECT_TRUE(texts.contains(QStringLiteral("Primary "))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("DNC")));
    // The pointer stays an arrow, although the menu of such a chip still opens for History and
    // Copy number.
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

// The number is given as (202) 555-0123 and has to come out as +12025550123. In a link the plus is
// written %2B, because a bare plus in a query can be read as a space.
TEST_F(PhoneControlsTest, LinksAndCopyUseTheEncodedE164Number) {
    const struct {
        QString item;
        QString location;
    } cases[] = {
        {QStringLiteral("SMS"), QStringLiteral("/sms?to=%2B12025550123")},
        {QStringLiteral("History"), QStringLiteral("/call-history?number=%2B12025550123")},
    };
    for (const auto& c : cases) {
        // Back to the start page, so a location left by the case before cannot satisfy the check.
        router.go(QStringLiteral("/"));
        item(openMenu(chip(QStringLiteral("(202) 555-0123"))), c.item)->trigger();
        EXPECT_EQ(location(), c.location);
    }

    // Emptied first, so that text from earlier cannot pass for the copied number.
    QGuiApplication::clipboard()->clear();
    item(openMenu(chip(QStringLiteral("(202) 555-0123"))), QStringLiteral("Copy number"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+12025550123"));
    EXPECT_EQ(toastText(), QStringLiteral("Number copied."));
}

// Text stored before numbers were checked is shown as written and marked, and offers nothing to call,
// text, look up or copy.
TEST_F(PhoneControlsTest, TextThatIsNoValidNumberIsShownAsWrittenWithNoActions) {
    router.go(QStringLiteral("/"));
    // One text is too short; the other has the letter O among its digits and more letters at the
    // end.
    for (const QString& stored : {QStringLiteral("12"), QStringLiteral("212555O1O1abc")}) {
        SCOPED_TRACE(stored.toStdString());
        PhoneNumberChip* widget = chip(stored);
        // Having a number and being able to dial it are separate answers: there is text to show,
        // but nothing to act on.
        ASSERT_TRUE(widget->hasNumber());
        EXPECT_FALSE(widget->isDialable());
        QStringList shown;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            shown << label->text();
        }
        EXPECT_TRUE(shown.contains(stored)) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("not a dialable number"))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(openMenu(widget), nullptr);
    }
    // The clicks above must have had no effect at all: no new page, no toast and no dialog.
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(PhoneControlsTest, CallingFromAChipDialsWhenReadyAndReportsFailures) {
    line->set(lineState(Status::registered));
    item(openMenu(chip(QStringLiteral("(202) 555-0123"))), QStringLiteral("Call"))->trigger();
    // The chip dials the number in its international form, not the text it was given.
    EXPECT_EQ(line->dialled, QStringList{QStringLiteral("+12025550123")});
    EXPECT_EQ(location(), QStringLiteral("/calling"));

    router.go(QStringLiteral("/"));
    // From here on each dial fails. The message appears as a toast, and the page stays where it
    // was.
    line->dialFailure = AppFailure(QStringLiteral("You are already on a call."));
    item(openMenu(chip(QStringLiteral("+12025550123"))), QStringLiteral("Call"))->trigger();
    EXPECT_EQ(toastText(), QStringLiteral("You are already on a call."));
    EXPECT_EQ(location(), QStringLiteral("/"));

    // A registered line with a call in progress is refused with a toast before any dial is tried.
    line->set(lineState(Status::registered, true));
    item(openMenu(chip(QStringLiteral("+12025550123"))), QStringLiteral("Call"))->trigger();
    EXPECT_EQ(toastText(), QStringLiteral("Finish the current call first."));
    EXPECT_EQ(dialog(), nullptr);
    // The successful dial and the failed one; the third attempt never reached the line.
    EXPECT_EQ(line->dialled.size(), 2);
}

TEST_F(PhoneControlsTest, ANotReadySoftphoneExplainsWhyAndOffersTheWayOn) {
    // For a failed registration the reason depends on more than the status: a profile without a
    // credential is told about provisioning, an error message from the line is shown as it is, and
    // with neither a general sentence appears.
    const struct {
        SoftphoneLineState state;
        std::optional<Profile> profile;
        QString reason;
        QString button;
        QString status;
    } cases[] = {
        {lineState(Status::failed), profile(std::nullopt),
         QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to provision one "
                        "before you can place calls."),
         QStringLiteral("Retry"), QStringLiteral("Softphone status: Registration failed")},
        {lineState(Status::failed, false, QStringLiteral("Gateway said no.")), profile(QStringLiteral("cred")),
         QStringLiteral("Gateway said no."), QStringLiteral("Retry"), QStringLiteral("Softphone status: Registration failed")},
        {lineState(Status::failed), std::nullopt, QStringLiteral("The softphone could not register with the telephony gateway."),
         QStringLiteral("Retry"), QStringLiteral("Softphone status: Registration failed")},
        {lineState(Status::micDenied), std::nullopt,
         QStringLiteral("Your microphone is blocked, so a call cannot carry audio. Allow it in your browser settings, "
                        "then reconnect."),
         QStringLiteral("Reconnect"), QStringLiteral("Softphone status: Microphone blocked")},
        {lineState(Status::registering), std::nullopt,
         QStringLiteral("The softphone is still connecting. Give it a moment and try again."), QStringLiteral("Open dialer"),
         QStringLiteral("Softphone status: Registering")},
        {{}, std::nullopt, QStringLiteral("The softphone is not connected yet."), QStringLiteral("Connect"),
         QStringLiteral("Softphone status: Not connected")},
    };
    for (const auto& c : cases) {
        router.go(QStringLiteral("/"));
        line->set(c.state);
        line->profile = c.profile;
        // The counter runs on through all cases, so each case compares with its own starting
        // value.
        const int connectsBefore = line->connects;
        item(openMenu(chip(QStringLiteral("+12025550123"))), QStringLiteral("Call"))->trigger();
        CallBlockedDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        QStringList texts;
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("Cannot place the call")));
        EXPECT_TRUE(texts.contains(c.reason)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(c.status)) << texts.join(u'|').toStdString();
        QPushButton* action = nullptr;
        // The button is looked up by its label, so a wrong label fails here with the expected text
        // in the message.
        for (QPushButton* button : shown->findChildren<QPushButton*>()) {
            if (button->text() == c.button) {
                action = button;
            }
        }
        ASSERT_NE(action, nullptr) << c.button.toStdString();
        action->click();
        settle();
        // Every label does the same, "Open dialer" included: it connects once and opens the
        // calling page.
        EXPECT_EQ(line->connects, connectsBefore + 1);
        EXPECT_EQ(location(), QStringLiteral("/calling"));
        // Going on from the dialog does not dial the number; the person has to call again.
        EXPECT_TRUE(line->dialled.isEmpty());
    }

    // "Close" is a no: nothing connects, nothing moves.
    router.go(QStringLiteral("/"));
    line->set({});
    item(openMenu(chip(QStringLiteral("+12025550123"))), QStringLiteral("Call"))->trigger();
    for (QPushButton* button : dialog()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Close")) {
            button->click();
        }
    }
    settle();
    EXPECT_EQ(location(), QStringLiteral("/"));
    // Still one connect for each of the six cases above, so Close has added none.
    EXPECT_EQ(line->connects, int(std::size(cases)));
}

TEST_F(PhoneControlsTest, QuickCallButtonFollowsTheSoftphone) {
    // Whether the button is enabled depends on the number and the Do Not Call flag, not on the
    // line. A busy or reconnecting line leaves it clickable, but grey and with a different
    // tooltip. A text that is no valid number, such as 555012, disables it.
    const struct {
        std::optional<QString> number;
        bool isDnc;
        SoftphoneLineState state;
        bool enabled;
        QString tooltip;
        QColor iconColor;
    } cases[] = {
        {QStringLiteral("+12025550123"), false, lineState(Status::registered), true, QStringLiteral("Call Ada Lovelace"), QColor(0xFF15803D)},
        {QStringLiteral("+12025550123"), false, lineState(Status::registered, true), true,
         QStringLiteral("Softphone not ready"), QColor(0xFF94A3B8)},
        {QStringLiteral("+12025550123"), false, lineState(Status::reconnecting), true, QStringLiteral("Softphone not ready"), QColor(0xFF94A3B8)},
        {QStringLiteral("+12025550123"), true, lineState(Status::registered), false, QStringLiteral("On the Do Not Call list"), QColor(0xFF94A3B8)},
        {QStringLiteral("555012"), false, lineState(Status::registered), false, QStringLiteral("Call Ada Lovelace"), QColor(0xFF94A3B8)},
        {std::nullopt, false, lineState(Status::registered), false, QStringLiteral("Call Ada Lovelace"), QColor(0xFF94A3B8)},
    };
    for (const auto& c : cases) {
        line->set(c.state);
        QuickCallButton* button = quickCall(c.number, c.isDnc);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        EXPECT_EQ(button->toolTip(), c.tooltip);
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
        QColor ink;
        // Looks for the first fully opaque pixel, since smoothed edges do not give the exact
        // colour. The outer loop stops once a colour is found. Without one, ink stays invalid and
        // reads as black, which matches neither expected colour.
        for (int y = 0; y < icon.height() && !ink.isValid(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (icon.pixelColor(x, y).alpha() == 255) {
                    ink = icon.pixelColor(x, y);
                    break;
                }
            }
        }
        EXPECT_EQ(ink.rgb(), c.iconColor.rgb());
    }

    // The state changes under a button already on screen.
    line->set(lineState(Status::registered));
    // This button is built while the line is ready, so the tooltip checked below can only come
    // from the later change of state.
    QuickCallButton* button = quickCall(QStringLiteral("(202) 555-0123"));
    line->set(lineState(Status::connecting));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Softphone not ready"));
}

TEST_F(PhoneControlsTest, QuickCallPressDialsWhenReadyAndExplainsOtherwise) {
    // The same button is used for the whole test, so it has to read the line's state at each
    // press.
    QuickCallButton* button = quickCall(QStringLiteral("(202) 555-0123"));

    const struct {
        SoftphoneLineState state;
        QString toast;
    } notReady[] = {
        {lineState(Status::reconnecting), QStringLiteral("The softphone is reconnecting.")},
        {{}, QStringLiteral("The softphone is not connected.")},
        {lineState(Status::registered, true), QStringLiteral("Finish the current call first.")},
    };
    for (const auto& c : notReady) {
        // Here a line that is not ready gives only a short toast, where the chip's menu opens a
        // dialog for it.
        line->set(c.state);
        button->click();
        EXPECT_EQ(toastText(), c.toast);
    }
    EXPECT_TRUE(line->dialled.isEmpty());

    line->set(lineState(Status::registered));
    button->click();
    // The chip turns the same text into +12025550123 before dialling; this button hands it on
    // unchanged.
    EXPECT_EQ(line->dialled, QStringList{QStringLiteral("(202) 555-0123")}) << "dialled as stored";
    EXPECT_EQ(location(), QStringLiteral("/calling"));

    router.go(QStringLiteral("/"));
    // The line is still registered, so the press does reach the dial, and the failure comes back
    // from there.
    line->dialFailure = AppFailure(QStringLiteral("You are already on a call."));
    button->click();
    EXPECT_EQ(toastText(), QStringLiteral("You are already on a call."));
    EXPECT_EQ(location(), QStringLiteral("/"));
}

TEST_F(PhoneControlsTest, ControlsGoneBeforeTheDialEndsTouchNothing) {
    // A dial that finishes only after the chip has been removed.
    class SlowLine : public FakeLine {
    public:
        QCoro::Task<> dial(QString number) override {
            dialled << number;
            // Holds the dial open until the test moves the clock, which leaves time to remove the
            // chip in between.
            co_await clock->sleep(std::chrono::seconds(1));
            throw AppFailure(QStringLiteral("Late failure."));
        }
        ManualClock* clock = nullptr;
    };
    auto slow = std::make_shared<SlowLine>();
    // Must be set before the first dial, which uses the pointer without a check.
    slow->clock = &clock;
    // The factory holds its own share of the line, so the test and the container work on the same
    // object and either may let go first.
    state::ProviderContainer slowContainer({state::overrideWith(softphoneLineProvider, [slow] { return slow; })});
    // Creates the provider's line now, as the fixture's constructor does for its own container.
    slowContainer.notifier(softphoneLineProvider);
    slow->set(lineState(Status::registered));

    auto* widget = new PhoneNumberChip(slowContainer, router, QStringLiteral("+12025550123"), {}, window.get());
    widget->show();
    item(openMenu(widget), QStringLiteral("Call"))->trigger();
    // Takes the chip and its open menu away while the dial still waits. The code that runs after
    // the wait must not use either of them.
    delete widget;
    // The dial now fails with no control left to report it, so no toast may appear.
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(toasts().isEmpty());
    // Shows that the dial had really started; otherwise the missing toast would prove nothing.
    EXPECT_EQ(slow->dialled.size(), 1);
}

}  // namespace
