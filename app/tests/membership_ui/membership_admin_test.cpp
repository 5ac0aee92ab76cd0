/*
 * Works the membership administration screen through its real widgets and checks both the labels
 * it shows and the requests it sends. A test sets the backend's replies with `reply`, opens the
 * screen under a title that picks its section, waits for a known label, then clicks and types. The
 * outcome is read from the request log, the toast or the dialog. Replies have to be set before the
 * screen or action that reads them, and since loading and saving finish on the event loop, results
 * are awaited before they are checked.
 */
#include "membership_ui_fixture.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/presentation/membership_admin_screen.h"
#include "features/membership/presentation/widgets/membership_page.h"
#include "features/membership/presentation/widgets/payment_review_dialog.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/reason_dialog.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelmo;

namespace {

using Section = MembershipAdminScreen::Section;

// The match is on the whole title and its case. Members, payments and GCash each answer to two
// titles, while "payment reviews" in lower case and an empty title fall through to the summary.
TEST(MembershipAdminSectionTest, TheTitleSelectsTheSectionExactly) {
    const std::pair<const char*, Section> cases[] = {
        {"Members", Section::members},
        {"Member Management", Section::members},
        {"Subscription Plans", Section::plans},
        {"Subscriptions", Section::subscriptions},
        {"Member Billing", Section::billing},
        {"Payment Submissions", Section::payments},
        {"Payment Reviews", Section::payments},
        {"GCash Settings", Section::gcash},
        {"GCash Payment Settings", Section::gcash},
        {"Membership", Section::summary},
        {"payment reviews", Section::summary},
        {"", Section::summary},
    };
    for (const auto& [title, section] : cases) {
        EXPECT_EQ(MembershipAdminScreen::sectionFor(QString::fromLatin1(title)), section) << title;
    }
}

// Signs in as a super admin before a test body runs, so each screen is built with that role in
// place. The helpers below find widgets by what the user sees, and wait for them, as rows and
// dialogs may appear only after a reply.
class MembershipAdminTest : public test::MembershipUiFixture {
protected:
    MembershipAdminTest() { signIn(AppRole::superAdmin); }

    // The window given as parent owns the screen, so tests hold a plain pointer and do not delete
    // it. The rows may not be loaded on return; callers wait for a label first.
    MembershipAdminScreen* openAdmin(const QString& title) {
        auto* screen = new MembershipAdminScreen(title, *container, *router, window.get());
        show(screen, 1280, 800);
        return screen;
    }
    // A label has to equal the text as a whole: "Gold" does not match "Gold • Active". False means
    // the text did not appear in the time allowed.
    bool shows(QWidget* widget, const QString& text) {
        return waitFor([&] { return labelTexts(widget).contains(text); }, 2000);
    }
    // The opener must not be null. Callers check the returned dialog before using it, so a form
    // that did not open ends the test there.
    FormScaffoldDialog* openForm(MembershipAdminScreen* screen, QAbstractButton* opener) {
        opener->click();
        return dialogOf<FormScaffoldDialog>(screen);
    }
    // Looks at tooltips as well as texts, so a button showing only an icon can be found too. The
    // loop runs on after a match, so of several matching buttons the last one is returned; null
    // means none appeared in time.
    QAbstractButton* buttonNamed(QWidget* widget, const QString& text) {
        QAbstractButton* found = nullptr;
        waitFor([&] {
            for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
                if (button->text() == text || button->toolTip() == text) {
                    found = button;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Makes a title fit for a picture's name: "Member Management" becomes "member-management".
    static QString fileName(const QString& title) { return title.toLower().replace(u' ', u'-'); }
};

// Each list mixes rows that count with rows that must not. Unpaid and overdue make 2 unpaid bills,
// leaving out the paid one; of the two submissions only the submitted one awaits review.
TEST_F(MembershipAdminTest, AnyOtherTitleHeadsTheSummaryOfCounts) {
    reply("GET profiles", 200, Json::array({{{"id", "m-1"}}, {{"id", "m-2"}}}));
    reply("GET member_subscriptions", 200,
          Json::array({{{"id", "s-1"}, {"status", "active"}},
                       {{"id", "s-2"}, {"status", "payment_due"}},
                       {{"id", "s-3"}, {"status", "suspended"}},
                       {{"id", "s-4"}, {"status", "active"}}}));
    reply("GET member_bills", 200,
          Json::array({{{"id", "b-1"}, {"status", "unpaid"}}, {{"id", "b-2"}, {"status", "overdue"}}, {{"id", "b-3"}, {"status", "paid"}}}));
    reply("GET bill_payment_submissions", 200, Json::array({{{"id", "p-1"}, {"status", "submitted"}}, {{"id", "p-2"}, {"status", "approved"}}}));
    auto* screen = openAdmin(QStringLiteral("Membership"));
    // This is the last heading of the summary, so once it shows, the other counts can be read too.
    ASSERT_TRUE(shows(screen, QStringLiteral("PENDING REVIEWS")));
    const QStringList texts = labelTexts(screen);
    EXPECT_TRUE(texts.contains(QStringLiteral("Membership")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Secure member subscriptions and monthly billing")));
    // Headings and figures alternate, so comparing one unbroken run of labels also proves that
    // each figure stands with its own heading. Looking for "2" alone would be satisfied by three
    // different counts.
    const QStringList expected = {"TOTAL MEMBERS", "2", "ACTIVE", "2", "PAYMENT DUE", "1", "SUSPENDED", "1", "UNPAID BILLS", "2", "PENDING REVIEWS", "1"};
    const qsizetype first = texts.indexOf(QStringLiteral("TOTAL MEMBERS"));
    EXPECT_EQ(texts.mid(first, expected.size()), expected);
    shot(QStringLiteral("admin-summary"));
}

// Rows with missing fields stand beside complete ones. Without a name the email takes its place,
// without a profile "Member", without a plan "Plan"; a missing price reads PHP 0.00, a missing
// is_active Inactive, and a null billing date drops the "Renews" part. For bills, one submitted
// proof among rejected ones is enough for "Awaiting Review": b-3 has it, while b-4 has only a
// rejected one and keeps its own status.
TEST_F(MembershipAdminTest, EachListShowsItsRowsWithTheirFallbacks) {
    struct Case {
        const char* title;
        const char* key;
        Json rows;
        // All labels of the page's body in order, repeats included; the first is also the one
        // waited for.
        QStringList texts;
    } const cases[] = {
        {"Member Management", "GET profiles", Json::array({{{"id", "m-1"}, {"full_name", nullptr}, {"email", "ana@example.com"}}}),
         {"ana@example.com", "ana@example.com"}},
        {"Subscription Plans", "GET subscription_plans",
         Json::array({{{"id", "p-1"}, {"name", "Gold"}, {"price", 1499.5}, {"is_active", true}}, {{"id", "p-2"}, {"name", "Old"}, {"price", 500}}}),
         {"Gold", "PHP 1,499.50 • Active", "Old", "PHP 500.00 • Inactive"}},
        {"Subscriptions", "GET member_subscriptions",
         Json::array({{{"id", "s-1"}, {"profiles", {{"email", "ben@example.com"}}}, {"status", "payment_due"}, {"next_billing_date", "2026-04-01"}, {"price", 1499.5}},
                      {{"id", "s-2"}, {"status", "active"}, {"next_billing_date", nullptr}, {"subscription_plans", {{"name", "Gold"}}}}}),
         {"ben@example.com", "Plan • Payment Due • Renews Apr 1, 2026", "PHP 1,499.50", "Member", "Gold • Active", "PHP 0.00"}},
        // A bill whose proof waits for a reviewer reads so, not as unpaid.
        {"Member Billing", "GET member_bills",
         Json::array({{{"id", "b-1"}, {"bill_number", "B-1"}, {"profiles", {{"full_name", "Ana Cruz"}}}, {"status", "overdue"}, {"amount", 10}, {"due_date", "2026-03-20"}},
                      {{"id", "b-2"}, {"status", "unpaid"}, {"amount", 1234.5}},
                      {{"id", "b-3"}, {"status", "unpaid"}, {"amount", 500}, {"bill_payment_submissions", Json::array({{{"status", "rejected"}}, {{"status", "submitted"}}})}},
                      {{"id", "b-4"}, {"status", "rejected"}, {"amount", 500}, {"bill_payment_submissions", Json::array({{{"status", "rejected"}}})}}}),
         {"B-1 — Ana Cruz", "Overdue • Due Mar 20, 2026", "PHP 10.00", "Bill — Member", "Unpaid", "PHP 1,234.50", "Bill — Member",
          "Awaiting Review", "PHP 500.00", "Bill — Member", "Rejected", "PHP 500.00"}},
        {"Payment Reviews", "GET bill_payment_submissions", Json::array(), {"No records yet."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reply(c.key, 200, c.rows);
        auto* screen = openAdmin(QString::fromUtf8(c.title));
        ASSERT_TRUE(shows(screen, c.texts.front()));
        // Only the body is read, so the page's own heading stays out of the exact comparison.
        const QStringList texts = labelTexts(screen->page()->body());
        EXPECT_EQ(texts, c.texts);
        shot(QStringLiteral("admin-") + fileName(QString::fromUtf8(c.title)));
    }
}

// Encodes a plain picture in memory. The dialog has to decode it and report its size, so arbitrary
// bytes would not do for the case where the proof can be shown.
QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes one payment with everything derived from its id: "2" gives reference R-2, bill B-2 and
// proof m-1/2.png. The bill's amount is fixed at 500, so any other `paid` makes a payment that
// does not match its bill.
Json submissionRow(const char* id, const char* status, double paid) {
    return {{"id", id},
            {"status", status},
            {"amount", paid},
            {"reference_number", std::string("R-") + id},
            {"proof_path", std::string("m-1/") + id + ".png"},
            {"submitted_at", "2026-03-05T10:00:00Z"},
            {"profiles", {{"full_name", "Ana Cruz"}}},
            {"member_bills", {{"bill_number", std::string("B-") + id}, {"amount", 500}, {"due_date", "2026-03-20"}}}};
}

// Goes through one list in four steps: look and close, approve, begin a rejection and give up,
// reject and be refused. After each step the request log shows whether a decision was sent.
TEST_F(MembershipAdminTest, ASubmissionIsDecidedOnlyWithTheMemberTheBillTheAmountAndTheProofInView) {
    // Two submissions still await a decision, the second of them 50 short of its bill. The third
    // is already approved and must offer no review.
    reply("GET bill_payment_submissions", 200,
          Json::array({submissionRow("1", "submitted", 500), submissionRow("2", "under_review", 450), submissionRow("3", "approved", 500)}));
    storedObject = pngOf(800, 600);
    auto* screen = openAdmin(QStringLiteral("Payment Submissions"));
    ASSERT_EQ(screen->section(), Section::payments);
    ASSERT_TRUE(shows(screen, QStringLiteral("B-1 — Ana Cruz")));
    // The approved row ends in a label of its own where the other two have a Review button; button
    // texts are not among the labels.
    EXPECT_EQ(labelTexts(screen->page()->body()),
              (QStringList{"B-1 — Ana Cruz", "Submitted • PHP 500.00 • Ref R-1 • Submitted Mar 5, 2026",
                           "B-2 — Ana Cruz", "Under Review • PHP 450.00 • Ref R-2 • Submitted Mar 5, 2026",
                           "B-3 — Ana Cruz", "Approved • PHP 500.00 • Ref R-3 • Submitted Mar 5, 2026", "Approved"}));
    shot(QStringLiteral("admin-payment-reviews"));

    // The review shows who paid what for which bill, and the picture; nothing is decided by closing it.
    const auto openReview = [&](int row) {
        // The buttons are looked up anew each time, because the rows may have been rebuilt since
        // the last review. `row` counts only rows with a Review button: 0 is submission 1, and 1
        // is submission 2.
        QList<QPushButton*> reviews;
        for (QPushButton* button : screen->page()->body()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Review")) {
                reviews << button;
            }
        }
        EXPECT_EQ(reviews.size(), 2) << "only submissions awaiting review";
        // A closed dialog can live on until its deferred deletion is handled. Doing that now keeps
        // dialogOf from finding the old review instead of the one about to open.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the review closed before
        reviews.at(row)->click();
        return dialogOf<PaymentReviewDialog>(screen);
    };
    PaymentReviewDialog* dialog = openReview(1);
    ASSERT_NE(dialog, nullptr);
    // Approval is enabled only once the proof is on view, so this also waits for the picture that
    // the next checks look at.
    ASSERT_TRUE(waitFor([&] { return dialog->approveButton()->isEnabled(); }));
    EXPECT_FALSE(dialog->proofView()->pixmap().isNull());
    EXPECT_EQ(dialog->proofView()->toolTip(), QStringLiteral("800 × 600 pixels"));
    const QStringList shown = labelTexts(dialog);
    // Both amounts have to appear, 500 for the bill and 450 for the payment, together with the
    // sentence pointing out that they differ.
    for (const char* text : {"Ana Cruz", "B-2", "PHP 500.00", "PHP 450.00", "R-2", "Mar 20, 2026",
                             "The amount paid differs from the bill's amount."}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join('|').toStdString();
    }
    // The picture must have been fetched from this submission's own proof_path, and not from that
    // of another row.
    EXPECT_TRUE(std::any_of(transport->requests.begin(), transport->requests.end(), [](const supabase::HttpRequest& request) {
        return request.url.path().endsWith(QStringLiteral("/payment-proofs/m-1/2.png"));
    }));
    shot(QStringLiteral("admin-payment-review-dialog"), dialog);
    dialog->closeButton()->click();
    // Lets pending work run first; a request that was merely late would otherwise slip past the
    // two checks that nothing was sent.
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/approve-member-payment"), "POST").empty());
    EXPECT_TRUE(sent(QStringLiteral("/reject-member-payment"), "POST").empty());

    // The screen has read the list before, so the reload after approving is recognised by a rise
    // over this count.
    const size_t reads = sent(QStringLiteral("/bill_payment_submissions"), "GET").size();
    dialog = openReview(1);
    ASSERT_TRUE(waitFor([&] { return dialog->approveButton()->isEnabled(); }));
    dialog->approveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/approve-member-payment"), "POST").empty(); }));
    // Approving asks for no reason, so the note is sent as null and not left out.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/approve-member-payment"), "POST").front()), (Json{{"submission_id", "2"}, {"note", nullptr}}));
    EXPECT_TRUE(waitFor([&] { return sent(QStringLiteral("/bill_payment_submissions"), "GET").size() > reads; }));

    // A proof that cannot be shown cannot be approved; rejecting asks for the reason the member will
    // read (giving up sends nothing), stays open, and a refusal is shown.
    storedObject = QByteArray("not a picture");
    reply("POST reject-member-payment", 409, {{"error", "That payment has already been reviewed."}});
    // The approval set off a reload, so wait until the rows are there before looking for their
    // buttons.
    ASSERT_TRUE(shows(screen, QStringLiteral("B-1 — Ana Cruz")));
    dialog = openReview(0);
    // Waits on the reject button, because with a proof that cannot be decoded the approve button
    // stays disabled. Rejecting has to remain possible, or such a payment could never be decided.
    ASSERT_TRUE(waitFor([&] { return dialog->rejectButton()->isEnabled(); }));
    EXPECT_FALSE(dialog->approveButton()->isEnabled());
    EXPECT_EQ(dialog->proofView()->text(), QStringLiteral("The payment proof could not be shown, so the payment cannot be approved."));
    dialog->rejectButton()->click();
    // The reason dialog may come up only after the click has returned, so this polls until it
    // exists and is visible; the result is null if it does not appear.
    const auto reasonDialog = [&] {
        ReasonDialog* reason = nullptr;
        waitFor([&] { return (reason = screen->findChild<ReasonDialog*>()) != nullptr && reason->isVisible(); });
        return reason;
    };
    ReasonDialog* reason = reasonDialog();
    ASSERT_NE(reason, nullptr);
    // Giving up on the reason must leave the payment undecided, so after settling there is still
    // no reject request.
    reason->dismissButton()->click();
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/reject-member-payment"), "POST").empty());
    dialog = openReview(0);
    ASSERT_TRUE(waitFor([&] { return dialog->rejectButton()->isEnabled(); }));
    dialog->rejectButton()->click();
    reason = reasonDialog();
    ASSERT_NE(reason, nullptr);
    // The outer spaces are there on purpose: the note in the request must come without them.
    reason->field()->setPlainText(QStringLiteral(" The reference is not on the receipt. "));
    reason->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QStringLiteral("That payment has already been reviewed."); }));
    // The log holds the request even though the backend refused it, so the trimmed note can still
    // be checked. This is the first rejection sent, which makes front() the right one.
    EXPECT_EQ(bodyOf(sent(QStringLiteral("/reject-member-payment"), "POST").front()),
              (Json{{"submission_id", "1"}, {"note", "The reference is not on the receipt."}}));
}

// Goes through prices that must be refused, then saves one that is accepted. "NaN", "Infinity" and
// "1e3" are forms a general number parser can take, so the field has to be stricter than that.
TEST_F(MembershipAdminTest, ANewPlanNeedsAPlainNumberForItsPrice) {
    auto* screen = openAdmin(QStringLiteral("Subscription Plans"));
    FormScaffoldDialog* form = openForm(screen, screen->actionButton());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New subscription plan"));
    // The fields are reached by position: name, price, description. The size check below guards
    // the indexes, but swapping two fields in the form would need the same change here.
    const QList<TextField*> fields = form->findChildren<TextField*>();
    ASSERT_EQ(fields.size(), 3);
    fields[0]->setText(QStringLiteral("Gold"));
    // The list also holds a thousands separator and a thirteen-digit number. Each must leave the
    // form open with the text as typed, so that it can be corrected.
    for (const char* price : {"", "abc", "NaN", "Infinity", "1e3", "1,499.50", "1234567890123"}) {
        SCOPED_TRACE(price);
        fields[1]->setText(QString::fromLatin1(price));
        form->saveButton()->click();
        // Checked straight after the click, without waiting: the price is judged before anything
        // is sent.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(fields[1]->error(), QStringLiteral("Enter a number."));
        EXPECT_EQ(fields[1]->text(), QString::fromLatin1(price));
    }
    EXPECT_TRUE(sent(QStringLiteral("/subscription_plans"), "POST").empty());

    fields[1]->setText(QStringLiteral("1499.50"));
    fields[2]->setText(QStringLiteral("Monthly access"));
    shot(QStringLiteral("admin-new-plan"), form);
    form->saveButton()->click();
    // The form is gone once the save has gone through. As no POST had been sent before, front()
    // below exists and is this one.
    ASSERT_TRUE(waitFor([&] { return screen->form() == nullptr; }));
    const Json body = bodyOf(sent(QStringLiteral("/subscription_plans"), "POST").front());
    // Compared as money and not as text, so it does not matter whether the number is written
    // 1499.5 or 1499.50; both are 149950 minor units.
    EXPECT_EQ(Money::fromJson(body["price"], QStringLiteral("PHP")), Money::ofMinor(149950, QStringLiteral("PHP")));
    EXPECT_EQ(body["name"], "Gold");
    EXPECT_EQ(body["description"], "Monthly access");
}

// The form has to survive a refusal: it stays open with the email as typed, and the toast repeats
// the backend's sentence word for word.
TEST_F(MembershipAdminTest, ARefusedNewMemberShowsTheBackendsWords) {
    reply("POST create-member", 400, {{"error", "A user with this email address has already been registered"}});
    auto* screen = openAdmin(QStringLiteral("Members"));
    FormScaffoldDialog* form = openForm(screen, screen->actionButton());
    ASSERT_NE(form, nullptr);
    const QList<TextField*> fields = form->findChildren<TextField*>();
    ASSERT_EQ(fields.size(), 3);
    fields[0]->setText(QStringLiteral("Ana Cruz"));
    fields[1]->setText(QStringLiteral("ana@example.com"));
    fields[2]->setText(QStringLiteral("Temp-pass-1"));
    // The temporary password must be masked while it is typed.
    EXPECT_EQ(fields[2]->input()->echoMode(), QLineEdit::Password);
    form->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QStringLiteral("A user with this email address has already been registered"); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(fields[1]->text(), QStringLiteral("ana@example.com"));
}

// Goes from no account, through a save stopped by a missing number, to a saved account opened
// again for editing.
TEST_F(MembershipAdminTest, GcashSettingsAreSavedOnlyWithANameAndANumber) {
    auto* screen = openAdmin(QStringLiteral("GCash Payment Settings"));
    ASSERT_TRUE(shows(screen, QStringLiteral("No GCash account configured.")));
    shot(QStringLiteral("admin-gcash-empty"));
    // The button is found by its text, which changes with the state: "Configure GCash" while there
    // is no account, "Edit settings" once there is one.
    FormScaffoldDialog* form = openForm(screen, buttonNamed(screen, QStringLiteral("Configure GCash")));
    ASSERT_NE(form, nullptr);
    QList<TextField*> fields = form->findChildren<TextField*>();
    ASSERT_EQ(fields.size(), 2);
    // Only the name is filled in, so the error must stand at the second field and nothing may be
    // sent.
    fields[0]->setText(QStringLiteral("Zelmo Inc"));
    form->saveButton()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(fields[1]->error(), QStringLiteral("GCash number is required"));
    EXPECT_TRUE(sent(QStringLiteral("/payment_settings"), "POST").empty());
    fields[1]->setText(QStringLiteral("09171234567"));
    // The instructions are in a TextArea, which is why the form has just two TextFields and this
    // needs a lookup of its own.
    form->findChild<TextArea*>()->setText(QStringLiteral("Send the exact amount."));
    form->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return screen->form() == nullptr; }));
    const Json saved = bodyOf(sent(QStringLiteral("/payment_settings"), "POST").front());
    EXPECT_EQ(saved["account_name"], "Zelmo Inc");
    EXPECT_EQ(saved["account_number"], "09171234567");
    EXPECT_EQ(saved["instructions"], "Send the exact amount.");

    // A saved account shows with its instructions, and the editor starts from it.
    reply("GET payment_settings", 200,
          Json::array({{{"id", "p-1"}, {"account_name", "Zelmo Inc"}, {"account_number", "09171234567"}, {"instructions", "Send the exact amount."}}}));
    // Changing the prepared reply does not alter what the provider has already read; invalidating
    // it makes the open screen read again and show the account.
    container->invalidate(membershipPaymentSettingsProvider);
    ASSERT_TRUE(shows(screen, QStringLiteral("Send the exact amount.")));
    EXPECT_TRUE(labelTexts(screen).contains(QStringLiteral("09171234567")));
    shot(QStringLiteral("admin-gcash"));
    form = openForm(screen, buttonNamed(screen, QStringLiteral("Edit settings")));
    ASSERT_NE(form, nullptr);
    // The earlier pointers belong to the form that has closed, so the fields are fetched again
    // from the new one.
    fields = form->findChildren<TextField*>();
    EXPECT_EQ(fields[0]->text(), QStringLiteral("Zelmo Inc"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("09171234567"));
}

// The page (and its form with it) goes while the new member is being made: the members are read again
// all the same, and a refusal is told by the window in the backend's words.
TEST_F(MembershipAdminTest, ANewMemberOutlivesThePageThatAskedForIt) {
    // `windowSays` also chooses the kind of case: with a text the backend refuses and the toast
    // must show it, without one the member is made and the list must be read again.
    struct Case {
        const char* name;
        int status;
        std::optional<QString> windowSays;
    };
    const Case cases[] = {
        {"made", 200, std::nullopt},
        {"refused", 400, QStringLiteral("A user with this email address has already been registered")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left from an earlier case could otherwise meet this case's wait before its own
        // reply came.
        closeToasts();
        reply("POST create-member", c.status,
              c.windowSays ? Json{{"error", c.windowSays->toStdString()}} : Json{{"success", true}});
        auto* screen = openAdmin(QStringLiteral("Members"));
        // The first read of the members has to be finished here. If it were still on its way, it
        // could later pass for the reload this test looks for.
        ASSERT_TRUE(waitFor([&] { return container->read(membershipMembersProvider).hasValue(); }));
        FormScaffoldDialog* form = openForm(screen, screen->actionButton());
        ASSERT_NE(form, nullptr);
        const QList<TextField*> fields = form->findChildren<TextField*>();
        fields[0]->setText(QStringLiteral("Ana Cruz"));
        fields[1]->setText(QStringLiteral("ana@example.com"));
        fields[2]->setText(QStringLiteral("Temp-pass-1"));
        // Requests are held before saving, so the POST is on record but unanswered while the
        // screen is closed. That fixes the order of events: sent, page gone, then answered.
        holdRequests();
        form->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/create-member"), "POST").size() == 1; }));

        closeScreen();
        // Counted after the page has closed and before the reply is let through, so any read
        // beyond this number comes after the member was made.
        const size_t membersRead = sent(QStringLiteral("/profiles"), "GET").size();
        releaseRequests();
        if (c.windowSays) {
            EXPECT_TRUE(waitFor([&] { return toastText() == *c.windowSays; })) << toastText().value_or(QString()).toStdString();
        } else {
            container->read(membershipMembersProvider);  // as the page opened next does
            EXPECT_TRUE(waitFor([&] { return sent(QStringLiteral("/profiles"), "GET").size() > membersRead; }))
                << "the members were not read again";
        }
        // Emptied for the next case, which expects to find exactly one create-member request.
        transport->requests.clear();
    }
}

}  // namespace
