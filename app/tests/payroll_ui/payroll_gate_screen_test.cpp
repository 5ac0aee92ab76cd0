/*
 * Drives the payroll gate for a super admin: entering a passcode, creating one by mailed code, and
 * recovering a forgotten one. The fixture answers backend functions by name from a map of replies
 * and replaces the provider that tells whether a passcode exists, which decides between the enter
 * card and the create card. Tests set these before opening a card, act on the card or dialog, then
 * check the requests sent, the messages shown and the route reached. Slow or held replies are used
 * where the outcome depends on what happens while a request is running.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_security_providers.h"
#include "features/payroll/presentation/payroll_gate_screen.h"
#include "features/payroll/presentation/widgets/create_passcode_card.h"
#include "features/payroll/presentation/widgets/enter_passcode_card.h"
#include "features/payroll/presentation/widgets/passcode_recovery_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "testing/await.h"

#include <map>

using namespace zelmo;

namespace {

const QString kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000a001");

class PayrollGateTest : public test::ScreenFixture {
protected:
    PayrollGateTest() : ScreenFixture(kOwnId) {
        // A function is looked up by the last segment of its path, so payroll-passcode-verify is
        // the key for that endpoint. A name with no entry gets 200 with an empty object, which
        // means that erasing an entry turns a scripted refusal back into a success.
        transport->handler = [this](const supabase::HttpRequest& request) {
            const QString name = request.url.path().section(QLatin1Char('/'), -1);
            const auto reply = replies.find(name);
            return reply == replies.end() ? supabase::test::jsonReply(200, Json::object())
                                          : supabase::test::jsonReply(reply->second.first, reply->second.second);
        };
        // The override stands in for the backend's answer and reads hasPasscode anew on each run.
        // The counter lets a test prove that the page asked again.
        startContainer({state::overrideWith(payrollPasscodeExistsProvider, [this](state::Ref&) -> QCoro::Task<bool> {
            ++passcodeReads;
            co_return hasPasscode;
        })});
        startRouter({QStringLiteral("/"), QStringLiteral("/payroll"), QStringLiteral("/payroll/gate")}, QStringLiteral("/payroll/gate"));
        signIn(AppRole::superAdmin);
    }
    // Dialogs are windows of their own, so any that a test left open are closed before the screen
    // that opened them goes away.
    ~PayrollGateTest() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget)) {
                dialog->close();
            }
        }
        closeScreen();
    }

    // Card is the type the test expects the gate to show for the current hasPasscode. If it
    // doesn't appear in time, the failure is recorded and the result is null.
    template <class Card>
    Card* openCard() {
        auto* screen = open<PayrollGateScreen>(900, 760);
        Card* card = nullptr;
        // The lambda assigns card while it polls, so the pointer is already set when the wait
        // ends.
        EXPECT_TRUE(waitFor([&] { return (card = screen->findChild<Card*>()) != nullptr; }));
        return card;
    }
    // Counts the requests sent to one backend function, given its bare name.
    std::size_t calls(const char* function) const { return sent(QStringLiteral("/functions/v1/") + QLatin1String(function)).size(); }
    QString shots() const { return QStringLiteral(ZELMO_UI_SHOTS_DIR "/payroll"); }
    // Pending events are handled first so that the picture shows the finished layout.
    void shot(const QString& name) {
        QApplication::processEvents();
        test::saveUiShot(shownScreen(), shots(), name);
    }

    // Decides the card: true gives the enter card, false the create card. Set it before openCard,
    // or before an action that makes the page read it again.
    bool hasPasscode = true;
    int passcodeReads = 0;
    // Maps a function name to the HTTP status and JSON body it answers with.
    std::map<QString, std::pair<int, Json>> replies;
};

TEST_F(PayrollGateTest, EnterSubmitsOnceAndOpensPayroll) {
    auto* card = openCard<EnterPasscodeCard>();
    QLineEdit* input = card->passcodeField()->input();
    // Thirteen characters are typed one by one, as a user would, so the field's own length limit
    // applies and the final X is dropped.
    QTest::keyClicks(input, QStringLiteral("Ab3456789012X"));
    EXPECT_EQ(input->text(), QStringLiteral("Ab3456789012"));  // cut at 12
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    shot(QStringLiteral("gate-enter"));

    // The expiry is reckoned from the fixture's clock, 900 seconds ahead, so it agrees with the
    // time this test moves by hand.
    replies[QStringLiteral("payroll-passcode-verify")] = {
        200, Json{{"token", "t-1"}, {"expires_at", clock.now().addSecs(900).toUTC().toString(Qt::ISODateWithMs).toStdString()}}};
    // The answer takes a moment, so the second press falls while the first is busy.
    transport->clock = &clock;
    // The delay runs on the test clock, so the reply stays out until the clock is advanced below.
    // That keeps the first submit busy during the second key press without depending on real time.
    transport->latency = std::chrono::milliseconds(200);
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(card->unlockButton()->isBusy());
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitFor([&] { return router->currentLocation().text() == QLatin1String("/payroll"); }));
    // One request for two presses shows that the busy card ignored the second.
    EXPECT_EQ(calls("payroll-passcode-verify"), 1u);
    EXPECT_EQ(bodyOf(sent(QStringLiteral("payroll-passcode-verify")).at(0))["passcode"], "Ab3456789012");
}

TEST_F(PayrollGateTest, ARefusedPasscodeStaysWithTheBackendsMessage) {
    auto* card = openCard<EnterPasscodeCard>();
    replies[QStringLiteral("payroll-passcode-verify")] = {401, Json{{"error", "That passcode is not correct."}}};
    QLineEdit* input = card->passcodeField()->input();
    input->setFocus();
    // The spaces around the text show later that a refusal leaves the field as it was typed,
    // without trimming it.
    card->passcodeField()->setText(QStringLiteral(" wrong1 "));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return card->passcodeField()->error().has_value(); }));
    EXPECT_EQ(*card->passcodeField()->error(), QStringLiteral("That passcode is not correct."));
    EXPECT_EQ(card->passcodeField()->text(), QStringLiteral(" wrong1 "));
    EXPECT_TRUE(card->unlockButton()->isEnabled());
    EXPECT_EQ(router->currentLocation().text(), QStringLiteral("/payroll/gate"));
    // The next try goes into the field, over the refused passcode.
    EXPECT_EQ(QApplication::focusWidget(), input);
    // The whole refused text is selected, so the next typing replaces it. Without the selection
    // the field would end up holding both passcodes.
    EXPECT_EQ(input->selectedText(), QStringLiteral(" wrong1 "));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("right12"));
    EXPECT_EQ(card->passcodeField()->text(), QStringLiteral("right12"));
}

TEST_F(PayrollGateTest, CreatingGoesThroughTheRulesTheAddressAndTheCode) {
    hasPasscode = false;
    auto* card = openCard<CreatePasscodeCard>();
    shot(QStringLiteral("gate-create-1"));
    struct Case {
        const char* passcode;
        const char* confirmation;
        const char* error;
    } const cases[] = {
        {"12345", "12345", "Use 6 to 12 letters or digits."},
        {"111111", "111111", "That is too easy to guess."},
        {"Secret12", "Secret13", "The two passcodes do not match."},
    };
    for (const Case& c : cases) {
        card->passcodeField()->setText(QString::fromLatin1(c.passcode));
        card->confirmationField()->setText(QString::fromLatin1(c.confirmation));
        card->continueFromPasscode();
        EXPECT_EQ(card->error(), QString::fromLatin1(c.error));
        EXPECT_EQ(card->step(), 0);
    }
    // The passcode field still holds Secret12 from the last case, so correcting the confirmation
    // is enough to go on.
    card->confirmationField()->setText(QStringLiteral("Secret12"));
    card->continueFromPasscode();
    ASSERT_EQ(card->step(), 1);
    // The address starts out as the one in the signed-in user's profile, and the user may change
    // it.
    EXPECT_EQ(card->emailField()->text(), container->read(currentProfileProvider)->email());
    card->emailField()->setText(QStringLiteral("  me@example.com "));
    shot(QStringLiteral("gate-create-2"));

    // A refused send must leave the card on the address step with the backend's own words, so that
    // the user can try again from there.
    replies[QStringLiteral("payroll-passcode-create")] = {429, Json{{"error", "Too many codes requested. Wait a minute and try again."}}};
    zelmo::testing::await(card->sendCode());
    EXPECT_EQ(card->error(), QStringLiteral("Too many codes requested. Wait a minute and try again."));
    EXPECT_EQ(card->step(), 1);
    // With the entry gone the same call gets the default 200 reply, and the card moves on to the
    // code step.
    replies.erase(QStringLiteral("payroll-passcode-create"));
    zelmo::testing::await(card->sendCode());
    ASSERT_EQ(card->step(), 2);
    // The address goes out trimmed, while the field keeps the spaces as typed, which is checked
    // after going back.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("payroll-passcode-create")).back()),
              Json::parse(R"({"action":"send_email_code","email":"me@example.com"})"));
    shot(QStringLiteral("gate-create-3"));
    card->useDifferentAddress();
    EXPECT_EQ(card->step(), 1);
    EXPECT_EQ(card->emailField()->text(), QStringLiteral("  me@example.com "));
    // Going back left the card on the address step, so a code is sent again to return to the code
    // step.
    zelmo::testing::await(card->sendCode());

    // Set before saving, because the page reads the provider again once the passcode is stored and
    // must then find that one exists.
    hasPasscode = true;
    card->codeField()->setText(QStringLiteral(" 123456 "));
    const int readsBefore = passcodeReads;
    zelmo::testing::await(card->verifyAndSave());
    const auto creates = sent(QStringLiteral("payroll-passcode-create"));
    // Guards the index below: size() is unsigned, so subtracting 2 from a smaller count would wrap
    // round to a huge number.
    ASSERT_GE(creates.size(), 2u);
    // Saving takes two requests in a fixed order: the code is confirmed first, then the passcode
    // is set. The code is trimmed on the way.
    EXPECT_EQ(bodyOf(creates[creates.size() - 2]), Json::parse(R"({"action":"confirm_email_code","code":"123456"})"));
    EXPECT_EQ(bodyOf(creates.back()), Json::parse(R"({"action":"set_passcode","passcode":"Secret12"})"));
    // The passcode exists now: the page reads that again and shows the enter card.
    ASSERT_TRUE(waitFor([&] { return shownScreen()->findChild<EnterPasscodeCard*>() != nullptr; }));
    EXPECT_GT(passcodeReads, readsBefore);
}

// Creating the passcode goes on when the user leaves the gate while it runs: a refused code is told on
// the window.
TEST_F(PayrollGateTest, ACreationOutlivesTheGateAndTellsTheWindowWhyItFailed) {
    hasPasscode = false;
    auto* card = openCard<CreatePasscodeCard>();
    card->passcodeField()->setText(QStringLiteral("Secret12"));
    card->confirmationField()->setText(QStringLiteral("Secret12"));
    card->continueFromPasscode();
    // No code is requested in this test: verifyAndSave takes whatever the code field holds.
    card->codeField()->setText(QStringLiteral("123456"));
    replies[QStringLiteral("payroll-passcode-create")] = {400, Json{{"error", "That code is invalid or has expired."}}};
    holdRequests();
    // The task is kept rather than awaited, because its reply is being held and the test still has
    // to close the screen.
    QCoro::Task<> verifying = card->verifyAndSave();
    ASSERT_TRUE(waitFor([&] { return calls("payroll-passcode-create") == 1; }));

    // The order matters: the request is already on its way, the card goes, and only then does the
    // refusal arrive. From here on the test looks at the window's toast host and no longer at the
    // card.
    closeScreen();
    releaseRequests();

    ASSERT_TRUE(waitFor([this] { return host->current() != nullptr; }));
    EXPECT_EQ(host->current()->message(), QStringLiteral("That code is invalid or has expired."));
}

TEST_F(PayrollGateTest, RecoveryMailsACodeThenResetsWithIt) {
    auto* card = openCard<EnterPasscodeCard>();
    card->openRecovery();
    PasscodeRecoveryDialog* dialog = nullptr;
    // The dialog is created as a child of the card, and finding it is not enough: it also has to
    // be visible before it is filled in.
    ASSERT_TRUE(waitFor([&] { return (dialog = card->findChild<PasscodeRecoveryDialog*>()) != nullptr && dialog->isVisible(); }));
    dialog->emailField()->setText(QStringLiteral(" someone@example.com "));
    test::saveUiShot(dialog, shots(), QStringLiteral("gate-recovery"));
    // proceed() serves both stages. This first call mails the code, and once codeSent() is true
    // the later calls send the reset.
    zelmo::testing::await(dialog->proceed());
    EXPECT_TRUE(dialog->codeSent());
    EXPECT_EQ(bodyOf(sent(QStringLiteral("payroll-passcode-recover")).at(0)), Json::parse(R"({"email":"someone@example.com"})"));

    replies[QStringLiteral("payroll-passcode-reset")] = {400, Json{{"error", "That code is invalid or has expired."}}};
    dialog->codeField()->setText(QStringLiteral("000000"));
    dialog->passcodeField()->setText(QStringLiteral("NewPass99"));
    // A refused reset keeps the dialog open with its fields filled, so the next call can repeat it
    // with the same code and passcode.
    zelmo::testing::await(dialog->proceed());
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("That code is invalid or has expired."));
    test::saveUiShot(dialog, shots(), QStringLiteral("gate-recovery-code"));
    replies.erase(QStringLiteral("payroll-passcode-reset"));
    zelmo::testing::await(dialog->proceed());
    // The dialog closes itself when the reset succeeds.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bodyOf(sent(QStringLiteral("payroll-passcode-reset")).back()), Json::parse(R"({"code":"000000","passcode":"NewPass99"})"));
}

}  // namespace
