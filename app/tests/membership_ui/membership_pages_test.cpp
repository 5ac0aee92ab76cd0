/*
 * Drives the membership pages against scripted backend answers and checks the labels, buttons,
 * dialogs and requests that result. A page test sets answers with reply(), opens a screen with
 * open() and, after changing an answer, invalidates the providers so that they read it again;
 * labels are then waited for, since answers arrive asynchronously. The text formatters are checked
 * on their own, without a screen. The order of steps inside a test matters: later steps start from
 * the screen, dialog or answer that earlier ones left, and requests are counted before the click
 * whose effect is measured.
 */
#include "membership_ui_fixture.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/member_bills_screen.h"
#include "features/membership/presentation/member_dashboard_screen.h"
#include "features/membership/presentation/member_payment_history_screen.h"
#include "features/membership/presentation/member_private_leads_screen.h"
#include "features/membership/presentation/member_subscription_screen.h"
#include "features/membership/presentation/membership_display.h"
#include "features/membership/presentation/pay_bill_dialog.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// The explicit length of 16 is needed because the literal holds zero bytes: without it the array
// would end at the first one, after eight bytes. The signature and the start of a header are
// enough for the dialog to take the file as a picture.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Builds one member_bills row. A null `number` has to become a JSON null here, since a JSON string
// cannot be built from a null pointer. `amount` and `due` are Json so that a row can also carry a
// value of the wrong kind, such as the due date "soon".
Json bill(const char* id, const char* number, const char* status, Json amount, Json due = "2026-03-20") {
    return {{"id", id}, {"bill_number", number ? Json(number) : Json()}, {"status", status}, {"amount", std::move(amount)}, {"due_date", std::move(due)}};
}

TEST(MembershipDisplayTest, StatusesDatesAndPesosShowAsTheMembershipPagesShowThem) {
    // Underscores become spaces one for one and the first letter of a word is raised, so "x__y"
    // keeps both of its spaces; a null status reads "Unknown".
    const std::pair<Json, QString> labels[] = {
        {"payment_due", "Payment Due"}, {"under_review", "Under Review"}, {nullptr, "Unknown"}, {"active", "Active"}, {"x__y", "X  Y"},
    };
    for (const auto& [value, text] : labels) {
        // The dumped value tells which row failed, as the rows share this one source line.
        EXPECT_EQ(MembershipDisplay::label(value), text) << value.dump();
    }
    // A timestamp shows just its day, without a leading zero. Text that is no date, null and even
    // an object give "-" instead of failing.
    const std::pair<Json, QString> dates[] = {
        {"2026-01-05", "Jan 5, 2026"}, {"2026-01-05T12:00:00Z", "Jan 5, 2026"}, {"soon", "-"}, {nullptr, "-"}, {Json::object(), "-"},
    };
    for (const auto& [value, text] : dates) {
        EXPECT_EQ(MembershipDisplay::date(value), text) << value.dump();
    }
    // Numbers and numeric text are formatted alike, with a thousands separator and two decimals:
    // 1234.5 gives "PHP 1,234.50". Null and text that is no number count as zero.
    const std::pair<Json, QString> amounts[] = {
        {1234.5, "PHP 1,234.50"}, {1500, "PHP 1,500.00"}, {"1499.50", "PHP 1,499.50"}, {nullptr, "PHP 0.00"}, {"lots", "PHP 0.00"},
    };
    for (const auto& [value, text] : amounts) {
        EXPECT_EQ(MembershipDisplay::money(value), text) << value.dump();
    }
}

// The sign-in happens in the constructor, before a test opens its screen, so the pages load under
// the member role.
class MemberPagesTest : public test::MembershipUiFixture {
protected:
    MemberPagesTest() { signIn(AppRole::member); }

    // Makes a changed reply() reach a screen that is already open: an invalidated provider drops
    // its result and reads the backend again. The payment history has a provider of its own that
    // is not in this list, so its test invalidates that one itself.
    void reload() {
        // The list holds addresses, so the providers in it must share one type; one of another
        // type would not compile here.
        for (const auto* provider : {&memberBillsProvider, &memberSubscriptionProvider, &privateMemberLeadsProvider}) {
            container->invalidate(*provider);
        }
    }
    // Polls until a label's whole text equals `text`; a label that merely contains it does not
    // count. Text that was on the page before a reload satisfies this at once, so wait for
    // something that only the new answer brings.
    bool shows(QWidget* widget, const QString& text) {
        return waitFor([&] { return labelTexts(widget).contains(text); }, 2000);
    }
    // Counts over the whole test so far. A re-read is therefore proved by a count that grows, not
    // by one that is above zero.
    size_t sentCount(const QString& path, const QByteArray& method) const { return sent(path, method).size(); }
};

// "Amount due" is everything still to pay: every bill neither settled nor already paid and awaiting
// its review, which "Current bill" names (or counts); what was paid and awaits its review is shown
// apart, so a payment just sent does not read as nothing owed.
TEST_F(MemberPagesTest, TheDashboardShowsThePlanAndWhatIsStillToPay) {
    // An active plan for the cases in which only the bills matter.
    const Json gold = Json::array({{{"status", "active"}, {"subscription_plans", {{"name", "Gold"}}}}});
    // The row is taken by value, so the bill passed in stays as built. A rejected proof comes
    // first and the given one second: with "submitted" or "under_review" the bill awaits its
    // review, with "rejected" it is still owed.
    const auto awaiting = [](Json row, const char* proof) {
        row["bill_payment_submissions"] = Json::array({{{"status", "rejected"}}, {{"status", proof}}});
        return row;
    };
    // `values` are label texts that must be present; other labels are not checked. In the third
    // case 1500 + 1500 + 250.5 gives "PHP 3,250.50" over three bills, while the 99 under review
    // stays out of the sum and is named apart. In the second, B-3 awaits its review and B-1 is
    // paid, which leaves B-2 alone as the current bill.
    struct Case {
        const char* name;
        Json subscription;
        Json bills;
        QStringList values;
    } const cases[] = {
        {"paid newest, overdue older",
         Json::array({{{"status", "payment_due"}, {"price", 1499.5}, {"subscription_plans", {{"name", "Gold"}}}}}),
         Json::array({bill("b-2", "B-2", "paid", 2000), bill("b-1", "B-1", "overdue", 1234.5)}),
         {"Gold", "Payment Due", "PHP 1,234.50", "B-1"}},
        {"newest paid and awaiting review, older overdue", gold,
         Json::array({awaiting(bill("b-3", "B-3", "unpaid", 1500), "submitted"), bill("b-2", "B-2", "overdue", 1500),
                      bill("b-1", "B-1", "paid", 1500)}),
         {"PHP 1,500.00", "B-2", "PHP 1,500.00 (B-3)"}},
        {"unpaid, overdue and rejected all count", gold,
         Json::array({awaiting(bill("b-3", "B-3", "unpaid", 1500), "rejected"), bill("b-2", "B-2", "overdue", 1500),
                      bill("b-1", "B-1", "rejected", 250.5), awaiting(bill("b-0", "B-0", "overdue", 99), "under_review")}),
         {"PHP 3,250.50", "3 bills", "PHP 99.00 (B-0)"}},
        // Last: the subscription page below is opened on it.
        {"no subscription, all settled", Json::array(), Json::array({bill("b-2", "B-2", "cancelled", 10), bill("b-1", "B-1", "paid", 10)}),
         {"No plan", "Unknown", "PHP 0.00", "None", "AWAITING REVIEW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply("GET member_subscriptions", 200, c.subscription);
        reply("GET member_bills", 200, c.bills);
        // The providers may still hold the answers of the case before, so they are invalidated
        // before the next screen opens.
        reload();
        auto* screen = open<MemberDashboardScreen>(1280);
        for (const QString& value : c.values) {
            EXPECT_TRUE(shows(screen, value)) << value.toStdString() << " in " << labelTexts(screen).join(u'|').toStdString();
        }
        // The case name becomes part of the file name: spaces turn into hyphens and commas go, so
        // the last case is saved as "dashboard-no-subscription-all-settled".
        shot(QStringLiteral("dashboard-") + QString::fromLatin1(c.name).replace(u' ', u'-').remove(u','));
    }

    // Without a subscription the subscription page says so; a failed read shows the failure's text.
    auto* subscription = open<MemberSubscriptionScreen>(1280);
    EXPECT_TRUE(shows(subscription, QStringLiteral("No subscription has been assigned yet.")));
    // The next billing date is no date, which accounts for the "-" expected below, while the
    // period's end reads "Mar 31, 2026".
    reply("GET member_subscriptions", 200,
          Json::array({{{"status", "active"}, {"price", 1499.5}, {"current_period_end", "2026-03-31"}, {"next_billing_date", "tomorrow"},
                        {"subscription_plans", {{"name", "Gold"}}}}}));
    reload();
    for (const char* text : {"Gold", "Active", "PHP 1,499.50", "Mar 31, 2026", "-"}) {
        EXPECT_TRUE(shows(subscription, QString::fromUtf8(text))) << text;
    }
    shot(QStringLiteral("subscription"));
    // The screen shows a loaded plan at this point, so this covers a failure on a re-read and not
    // just on a first load.
    reply("GET member_subscriptions", 403, {{"code", "42501"}, {"message", "permission denied for table member_subscriptions"}});
    reload();
    EXPECT_TRUE(shows(subscription, QStringLiteral("permission denied for table member_subscriptions")));
}

// Takes one screen through four answers in turn: the bills' own statuses, proofs that change what
// a bill counts as, a rejection with its reason, and no bills at all.
TEST_F(MemberPagesTest, BillsOfferPayUntilTheyAreSettled) {
    // One bill for each of six statuses, in the order that `payable` below follows. The first has
    // neither a number nor a readable due date, which the labels of its card are checked for.
    reply("GET member_bills", 200,
          Json::array({bill("b-1", nullptr, "unpaid", 1234.5, "soon"), bill("b-2", "B-2", "overdue", 10), bill("b-3", "B-3", "rejected", 10),
                       bill("b-4", "B-4", "paid", 10), bill("b-5", "B-5", "cancelled", 10), bill("b-6", "B-6", "under_review", 10)}));
    auto* screen = open<MemberBillsScreen>(1280);
    // An assertion that ends the test, because the loop below indexes six cards and would run past
    // the end with fewer.
    ASSERT_TRUE(waitFor([&] { return screen->page()->body()->findChildren<SectionCard*>().size() == 6; }));
    const QList<SectionCard*> cards = screen->page()->body()->findChildren<SectionCard*>();
    // Entry i belongs to bill b-(i+1), which relies on the cards being found in the order of the
    // reply. Unpaid, overdue and rejected bills can be paid; paid, cancelled and under_review ones
    // cannot.
    const bool payable[] = {true, true, true, false, false, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buttonTexts(cards[i]).contains(QStringLiteral("Pay")), payable[i]) << labelTexts(cards[i]).join(u'|').toStdString();
    }
    // Compares the whole list, so an extra label fails too. The null number leaves the plain title
    // "Bill", and "soon" shows as "-".
    EXPECT_EQ(labelTexts(cards[0]), (QStringList{QStringLiteral("Bill"), QStringLiteral("- • Unpaid"), QStringLiteral("PHP 1,234.50")}));
    EXPECT_TRUE(labelTexts(cards[1]).contains(QStringLiteral("Mar 20, 2026 • Overdue")));
    shot(QStringLiteral("bills"));

    // A proof waiting for its review makes the bill awaiting review, whatever its own status; a reviewed
    // (rejected) proof leaves a rejected bill payable again.
    auto withProofs = [](Json row, std::initializer_list<const char*> statuses) {
        row["bill_payment_submissions"] = Json::array();
        for (const char* status : statuses) {
            row["bill_payment_submissions"].push_back({{"status", status}});
        }
        return row;
    };
    // The second bill has a rejected proof followed by one under review, and the open one decides.
    // The third has a rejected proof alone, so it can be paid again.
    reply("GET member_bills", 200,
          Json::array({withProofs(bill("b-1", "B-1", "unpaid", 10), {"submitted"}),
                       withProofs(bill("b-2", "B-2", "rejected", 10), {"rejected", "under_review"}),
                       withProofs(bill("b-3", "B-3", "rejected", 10), {"rejected"})}));
    reload();
    ASSERT_TRUE(shows(screen, QStringLiteral("Mar 20, 2026 • Rejected")));
    const QList<SectionCard*> reviewed = screen->page()->body()->findChildren<SectionCard*>();
    // Three cards instead of six mean that the new answer has replaced the first one; the indexing
    // below relies on it.
    ASSERT_EQ(reviewed.size(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(labelTexts(reviewed[i]).contains(QStringLiteral("Mar 20, 2026 • Awaiting Review"))) << i;
        EXPECT_FALSE(buttonTexts(reviewed[i]).contains(QStringLiteral("Pay"))) << i;
    }
    EXPECT_TRUE(buttonTexts(reviewed[2]).contains(QStringLiteral("Pay")));

    // A rejection says why: the reviewer's reason of the latest proof.
    Json rejected = bill("b-4", "B-4", "rejected", 10);
    // The later proof stands last here, so taking the first one in the list would show "Old
    // reason".
    rejected["bill_payment_submissions"] = Json::array(
        {{{"status", "rejected"}, {"note", "Old reason"}, {"submitted_at", "2026-03-01T10:00:00+00:00"}},
         {{"status", "rejected"}, {"note", "The reference is not on the receipt."}, {"submitted_at", "2026-03-02T10:00:00+00:00"}}});
    reply("GET member_bills", 200, Json::array({rejected}));
    reload();
    EXPECT_TRUE(shows(screen, QStringLiteral("Rejected: The reference is not on the receipt.")));
    // Asked after the wait above, when the new card is up; before that, the absence of the old
    // reason would prove nothing.
    EXPECT_FALSE(labelTexts(screen).contains(QStringLiteral("Rejected: Old reason")));

    reply("GET member_bills", 200, Json::array());
    reload();
    EXPECT_TRUE(shows(screen, QStringLiteral("No bills yet.")));
}

// "Payment History" lists the payments sent, not the bills again: which bill, the reference, the
// review's outcome with a rejection's reason, and the amount.
TEST_F(MemberPagesTest, PaymentHistoryListsThePaymentsSentAndTheirReview) {
    // Opened before this test scripts an answer, so the list is empty and the page's text for that
    // case is seen first.
    auto* screen = open<MemberPaymentHistoryScreen>(1280);
    EXPECT_TRUE(shows(screen, QStringLiteral("No payments sent yet.")));
    reply("GET bill_payment_submissions", 200,
          Json::array({{{"id", "s-2"}, {"status", "submitted"}, {"amount", 1998}, {"reference_number", "0456"},
                        {"submitted_at", "2026-03-02T10:00:00Z"}, {"member_bills", {{"bill_number", "B-3"}, {"amount", 1998}}}},
                       {{"id", "s-1"}, {"status", "rejected"}, {"amount", 1998}, {"reference_number", "0123"}, {"note", "Blurred picture."},
                        {"submitted_at", "2026-03-01T10:00:00Z"}, {"member_bills", {{"bill_number", "B-3"}, {"amount", 1998}}}}}));
    container->invalidate(memberPaymentsProvider);
    ASSERT_TRUE(shows(screen, QStringLiteral("Sent Mar 2, 2026 • Ref 0456 • Awaiting Review")));
    EXPECT_TRUE(shows(screen, QStringLiteral("Sent Mar 1, 2026 • Ref 0123 • Rejected: Blurred picture.")));
    // Both payments are for bill B-3 and the same amount. Two amount labels show that a second
    // attempt is listed beside the rejected one, not merged with it.
    EXPECT_EQ(labelTexts(screen).count(QStringLiteral("PHP 1,998.00")), 2);
    // The scripted backend ignores the query and does not sort, so newest first can be checked
    // only on what the page asked for.
    EXPECT_EQ(lastQuery(QStringLiteral("/bill_payment_submissions"), "GET").contains(QStringLiteral("order=submitted_at.desc")), true);
    shot(QStringLiteral("payment-history"));
}

// Takes one dialog through missing input, unsuitable files, a refusal by the backend and a
// successful send. It must stay open until the last step, and the proof and reference left by one
// step are what the next starts from.
TEST_F(MemberPagesTest, APaymentIsSentOnlyWithAProofOfAtMostTenMegabytesAndAReference) {
    // Must live for the whole test, as its files are picked in later steps; its destructor removes
    // them.
    QTemporaryDir folder;
    const QString proof = folder.filePath(QStringLiteral("proof.png"));
    const QString huge = folder.filePath(QStringLiteral("huge.jpg"));
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    {
        // The inner scope closes the three files before the dialog reads them. QFile buffers what
        // is written, so bytes could be missing from a file that is still open.
        QFile notes(text);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // These 22 bytes outnumber the 16 of the accepted picture, so the later refusal comes from
        // the content and not from a lack of length.
        notes.write("a 22-byte text file...");
        QFile file(proof);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPng);
        QFile big(huge);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // The smallest size over the limit, reached without writing any content. The bytes are
        // zeros and no picture either, so the size message expected later also shows that the size
        // is judged first.
        ASSERT_TRUE(big.resize(PayBillDialog::kMaxProofBytes + 1));
    }
    reply("GET member_bills", 200, Json::array({bill("bill-1", "B-7", "unpaid", 1234.5)}));
    // Answered as a single object, unlike the bills, which come as a list.
    reply("GET payment_settings", 200,
          {{"payment_method", "gcash"}, {"account_name", "Zelmo Inc."}, {"account_number", "0917 123 4567"},
           {"instructions", "Send the exact amount."}, {"is_active", true}});
    auto* screen = open<MemberBillsScreen>(1280);
    QPushButton* pay = nullptr;
    // The polled condition itself assigns `pay`, so the pointer is set once this assertion has
    // passed.
    ASSERT_TRUE(waitFor([&] {
        const auto buttons = screen->findChildren<QPushButton*>();
        const auto it = std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == QLatin1String("Pay"); });
        return (pay = it == buttons.end() ? nullptr : *it) != nullptr;
    }));
    pay->click();
    auto* dialog = dialogOf<PayBillDialog>(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pay B-7"));
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("PHP 1,234.50")));
    // Which account to pay: the office's GCash account, with its instructions.
    for (const char* text : {"Pay to", "Zelmo Inc.", "GCash number", "0917 123 4567", "Send the exact amount."}) {
        // The account comes from a request of its own and can arrive after the dialog is up, hence
        // the wait. The amount above needs none, since the bill already carried it.
        EXPECT_TRUE(waitFor([&] { return labelTexts(dialog->accountDetails()).contains(QString::fromUtf8(text)); }, 2000))
            << text << " in " << labelTexts(dialog).join(u'|').toStdString();
    }
    EXPECT_EQ(dialog->proofButton()->text(), QStringLiteral("Choose payment proof"));

    // Neither a proof nor a reference: nothing leaves, the dialog stays and says what is missing.
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->proofError()->text(), QStringLiteral("Choose a payment proof."));

    // A proof, a reference of spaces: still nothing.
    picker->path = proof;
    dialog->proofButton()->click();
    EXPECT_EQ(dialog->proofButton()->text(), QStringLiteral("proof.png"));
    // The reference is judged without its surrounding blanks: three spaces count as none, just as
    // " 0123 " goes out as "0123" later on.
    dialog->referenceField()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());

    // Too large a file, or a cancelled pick, keeps the earlier proof.
    picker->path = huge;
    dialog->proofButton()->click();
    EXPECT_EQ(dialog->proofError()->text(), QStringLiteral("Choose an image of at most 10 MB."));
    EXPECT_TRUE(dialog->proofError()->isVisible());
    // An empty path is how the scripted picker answers for a user who cancels.
    picker->path.reset();
    dialog->proofButton()->click();
    EXPECT_EQ(dialog->proofButton()->text(), QStringLiteral("proof.png"));
    // The button shows just the file's name, so the bytes are compared as well to prove that the
    // refused file did not replace them.
    EXPECT_EQ(dialog->proof()->bytes, kPng);

    // A file that is no picture, whatever its name, is refused as the server refuses it; the earlier
    // proof stays.
    picker->path = text;
    dialog->proofButton()->click();
    EXPECT_EQ(dialog->proofError()->text(),
              QStringLiteral("That file is not a picture. Choose a PNG, JPEG, GIF, WebP or HEIC image of the payment."));
    EXPECT_EQ(dialog->proofButton()->text(), QStringLiteral("proof.png"));
    // Adds the payment calls to the uploads of a picture, whose path ends in ".png": none of the
    // attempts so far may have sent either.
    EXPECT_EQ(sentCount(QStringLiteral("/submit-member-payment"), "POST") + sentCount(QStringLiteral(".png"), "POST"), 0u);
    dialog->referenceField()->setText(QStringLiteral(" 0123 "));
    shot(QStringLiteral("pay-dialog"), dialog);

    // A refusal shows the backend's words and keeps what was typed.
    reply("POST submit-member-payment", 409, {{"error", "That bill already has a payment awaiting review."}});
    dialog->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QStringLiteral("That bill already has a payment awaiting review."); }))
        << toastText().value_or(QString()).toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->referenceField()->text(), QStringLiteral(" 0123 "));
    // The refusal's toast has to go before the retry, or the final check, that a success shows no
    // toast, would find it.
    closeToasts();

    // The page has read its bills before, so only a count above this one shows that they are read
    // again after the payment.
    const size_t reads = sentCount(QStringLiteral("/member_bills"), "GET");
    reply("POST submit-member-payment", 200, {{"submission_id", "s-1"}});
    dialog->saveButton()->click();
    // A dialog that is gone means the second attempt was answered. The refused call is still on
    // record, so back() below picks the later of the two.
    ASSERT_TRUE(waitFor([&] { return screen->payDialog() == nullptr; }));
    const Json body = bodyOf(sent(QStringLiteral("/submit-member-payment"), "POST").back());
    EXPECT_EQ(body["bill_id"], "bill-1");
    // Nobody typed an amount: it is the bill's own.
    EXPECT_EQ(body["amount"], 1234.5);
    EXPECT_EQ(body["reference_number"], "0123");
    EXPECT_TRUE(QString::fromStdString(body["proof_path"].get<std::string>()).endsWith(QLatin1String(".png")));
    EXPECT_TRUE(waitFor([&] { return sentCount(QStringLiteral("/member_bills"), "GET") > reads; }));
    EXPECT_FALSE(toastText().has_value());
}

// Covers the list, the add form and deletion on one screen. The three leads scripted below remain
// the backend's answer to the end, so they are what the list shows again after a lead was added.
TEST_F(MemberPagesTest, PrivateLeadsShowANameOrAPhoneAndAreAddedWithBoth) {
    auto* screen = open<MemberPrivateLeadsScreen>(1280);
    EXPECT_TRUE(shows(screen, QStringLiteral("Add your first private lead.")));

    // The three leads lose one value after another: the first has a name and a phone number, the
    // second a phone number alone, the third neither.
    reply("GET leads", 200,
          Json::array({{{"id", "l-1"}, {"contact", {{"full_name", "Ana Cruz"}, {"phone_primary_e164", "+639171234567"}}}},
                       {{"id", "l-2"}, {"contact", {{"full_name", nullptr}, {"phone_primary_e164", "+639179999999"}}}},
                       {{"id", "l-3"}, {"contact", Json::object()}}}));
    reload();
    ASSERT_TRUE(shows(screen, QStringLiteral("Ana Cruz")));
    // Without a name the phone number heads the line; without either, "Lead".
    const QStringList texts = labelTexts(screen->page()->body());
    // Twice, because the number stands both in the heading, in place of the name, and on its usual
    // line.
    EXPECT_EQ(texts.count(QStringLiteral("+639179999999")), 2) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Lead")));
    shot(QStringLiteral("private-leads"));

    // Adding needs a name and a phone; what was typed stays until then.
    screen->addButton()->click();
    FormScaffoldDialog* dialog = dialogOf<FormScaffoldDialog>(screen);
    ASSERT_NE(dialog, nullptr);
    const QList<TextField*> fields = dialog->findChildren<TextField*>();
    // The fields are reached by position below: 0 is the name, 1 the phone number and 2 the
    // e-mail. Adding a field to the form in between would shift them.
    ASSERT_EQ(fields.size(), 3);
    fields[0]->setText(QStringLiteral("Ben Uy"));
    fields[1]->setText(QStringLiteral("  "));
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fields[1]->error(), QStringLiteral("Phone number is required"));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("Ben Uy"));
    EXPECT_TRUE(sent(QStringLiteral("/create_private_member_lead")).empty());
    // The number and the e-mail are checked under their fields as the server checks them.
    const struct {
        // A row gives what is typed into both fields and the error expected under each, where an
        // empty text means no error.
        const char* phone;
        const char* email;
        const char* phoneError;
        const char* emailError;
    } checks[] = {
        {"12ab", "", "Not a dialable number", ""},
        {"212555O1O1abc", "", "Not a dialable number", ""},
        {"+15550001111", "", "Not a dialable number", ""},
        {"+63 917 123 4567", "not-an-email", "", "Enter a valid email address"},
    };
    // "+15550001111" has a full set of digits and is still refused, so counting digits is not
    // enough. The last row pairs an accepted number with a bad e-mail: the phone error left by the
    // row before must disappear while the e-mail's appears.
    for (const auto& c : checks) {
        SCOPED_TRACE(c.phone);
        fields[1]->setText(QString::fromLatin1(c.phone));
        fields[2]->setText(QString::fromLatin1(c.email));
        dialog->saveButton()->click();
        EXPECT_TRUE(dialog->isVisible());
        // A field without an error holds no value, which is turned into the empty text that the
        // table uses.
        EXPECT_EQ(fields[1]->error().value_or(QString()), QString::fromLatin1(c.phoneError));
        EXPECT_EQ(fields[2]->error().value_or(QString()), QString::fromLatin1(c.emailError));
    }
    EXPECT_TRUE(sent(QStringLiteral("/create_private_member_lead")).empty());
    fields[1]->setText(QStringLiteral("+63 917 123 4567"));
    // The e-mail may be left empty: the form accepts that and sends an empty text.
    fields[2]->setText(QString());
    shot(QStringLiteral("add-lead"), dialog);
    const size_t reads = sentCount(QStringLiteral("/leads"), "GET");
    dialog->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return screen->addDialog() == nullptr; }));
    // The number goes out as typed, spaces included. Untouched notes are sent as null, while the
    // empty e-mail stays an empty text. front() is this very call, since the checks above found
    // none before it.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/create_private_member_lead"), "POST").front()),
              (Json{{"p_full_name", "Ben Uy"}, {"p_phone", "+63 917 123 4567"}, {"p_email", ""}, {"p_notes", nullptr}}));
    EXPECT_TRUE(waitFor([&] { return sentCount(QStringLiteral("/leads"), "GET") > reads; }));

    // Deleting asks first: keeping the lead sends nothing; a failure says why.
    const auto deleteButtons = [&] { return screen->page()->body()->findChildren<QToolButton*>(); };
    // The buttons are looked up at each use, because the re-read after adding may rebuild the rows
    // and leave a kept pointer dangling. There are three again, as the scripted answer does not
    // include the new lead.
    ASSERT_TRUE(waitFor([&] { return deleteButtons().size() == 3; }));
    // The visibility test keeps the wait going while a dialog exists but is not up yet. The result
    // is null if none was found by the end of the wait.
    const auto confirmation = [&] {
        ConfirmDialog* asked = nullptr;
        waitFor([&] { return (asked = screen->findChild<ConfirmDialog*>()) != nullptr && asked->isVisible(); });
        return asked;
    };
    deleteButtons().front()->click();
    ConfirmDialog* asked = confirmation();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(labelTexts(asked).contains(QStringLiteral("Delete \"Ana Cruz\"?"))) << labelTexts(asked).join(u'|').toStdString();
    asked->dismissButton()->click();
    // Gives pending work a chance to run; without it the check below could pass before a wrongly
    // sent request shows up.
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/leads"), "DELETE").empty());
    // Runs the deletions that deleteLater() has posted. Otherwise findChild() could return the
    // dismissed, hidden dialog again, and the next confirmation would be missed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reply("DELETE leads", 403, {{"code", "42501"}, {"message", "permission denied for table leads"}});
    deleteButtons().front()->click();
    asked = confirmation();
    ASSERT_NE(asked, nullptr);
    asked->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QStringLiteral("permission denied for table leads"); }));
    // The first button belongs to the first lead, l-1, the one the confirmation named as Ana Cruz.
    EXPECT_EQ(lastQuery(QStringLiteral("/leads"), "DELETE"), QStringLiteral("id=eq.l-1"));
}

// However long a name was typed, the page keeps to the window: Add lead and the delete button stay in it.
TEST_F(MemberPagesTest, AVeryLongLeadNameKeepsTheButtonsInTheWindow) {
    auto* screen = open<MemberPrivateLeadsScreen>(1024, 700);
    // A single word of 5000 wide letters has no space at which to break. A layout that gave the
    // label its natural width would push the buttons past the window's edge.
    reply("GET leads", 200,
          Json::array({{{"id", "l-1"}, {"contact", {{"full_name", std::string(5000, 'W')}, {"phone_primary_e164", "+639171234567"}}}}}));
    reload();
    QToolButton* remove = nullptr;
    ASSERT_TRUE(waitFor([&] { return (remove = screen->page()->body()->findChild<QToolButton*>()) != nullptr; }));
    // Positions are read below, so the layout has to be finished first.
    settle();
    for (const QWidget* button : {static_cast<QWidget*>(screen->addButton()), static_cast<QWidget*>(remove)}) {
        // A widget's own geometry is relative to its parent, so the corner is mapped to window
        // coordinates first. contains() holds only if the entire rectangle lies inside, so a
        // button that is partly cut off fails too.
        EXPECT_TRUE(window->rect().contains(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())))
            << button->accessibleName().toStdString() << " lies outside the window";
    }
}

}  // namespace
