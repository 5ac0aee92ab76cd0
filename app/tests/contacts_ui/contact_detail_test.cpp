#include "contacts_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "features/contacts/application/contact_detail_providers.h"
#include "features/contacts/presentation/contact_dnc_toggle.h"
#include "features/contacts/presentation/contact_note_dialog.h"
#include "features/contacts/presentation/contact_timeline.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/switch_row.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zelmo::test {
namespace {

// The seeded contact has two numbers, a company and a tag. Tests edit contacts[0] in place or
// append after it, so c1 has to stay at index 0.
class ContactDetailTest : public ContactsUiFixture {
protected:
    ContactDetailTest() {
        ContactRow ana = person(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("(212) 555-0101"));
        ana.phoneMobile = QStringLiteral("2125550199");
        ana.company = QStringLiteral("Ruiz & Co");
        ana.tags = {QStringLiteral("vip")};
        contacts = {ana};
    }

    // Callers read detail() straight after this returns, so show() has to leave the contact
    // loaded. An id that matches no row still gives a panel, but its detail() is null.
    ContactDetailPanel* openPanel(const QString& id = QStringLiteral("c1")) {
        auto* panel = new ContactDetailPanel(*container, *router, id);
        show(panel, 480, 900);
        return panel;
    }

    // Falls back to an empty string so that a missing toast fails the comparison instead of
    // calling back() on an empty list.
    QString lastToast() const { return toasts().isEmpty() ? QString() : toasts().back()->message(); }
};

TEST_F(ContactDetailTest, SwitchingDoNotCallOnAsksFirstAndOffDoesNot) {
    ContactDetailPanel* panel = openPanel();
    ASSERT_NE(panel->detail(), nullptr);
    AppSwitch* toggle = panel->detail()->dncToggle()->row()->toggle();

    // The two counts are running totals. Dismissing leaves both at 0; confirming brings them to
    // one PATCH of the contact and two POSTs to the list, for a contact with two numbers.
    struct Case {
        bool confirm;
        int patches;
        int listed;
    };
    // The dismissed pass has to come first, because its zeros could not hold once a confirmed pass
    // had written.
    for (const Case& c : {Case{false, 0, 0}, Case{true, 1, 2}}) {
        SCOPED_TRACE(c.confirm);
        // Looked up again on each pass, so the click does not rely on a widget from before the
        // last reload.
        toggle = panel->detail()->dncToggle()->row()->toggle();
        toggle->click();
        ConfirmDialog* confirm = shownDialog<ConfirmDialog>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Mark Do Not Call?"));
        (c.confirm ? confirm->actionButton() : confirm->dismissButton())->click();
        settleLoads();
        EXPECT_EQ(sent(QStringLiteral("/contacts"), "PATCH").size(), std::size_t(c.patches));
        EXPECT_EQ(sent(QStringLiteral("/dnc_list"), "POST").size(), std::size_t(c.listed));
    }
    // One PATCH carries both the flag and the status, so the two cannot end up written separately.
    const Json written = bodyOf(sent(QStringLiteral("/contacts"), "PATCH").front());
    EXPECT_EQ(written.at("is_dnc"), true);
    EXPECT_EQ(written.at("status"), "dnc");
    EXPECT_EQ(lastToast(), QStringLiteral("Marked Do Not Call."));

    // The stored state arrives with the reload; switching off then writes at once.
    contacts[0].isDnc = true;
    contacts[0].status = QStringLiteral("dnc");
    // Editing the rows only changes what the next read returns; the invalidation makes that read
    // happen.
    container->invalidate(contactsProvider);
    settleLoads();
    toggle = panel->detail()->dncToggle()->row()->toggle();
    ASSERT_TRUE(toggle->isChecked());
    toggle->click();
    settleLoads();
    EXPECT_EQ(topDialog<ConfirmDialog>(), nullptr);
    // The total is still the 1 from switching on, so switching off went through the clearing call
    // and not a second PATCH.
    EXPECT_EQ(sent(QStringLiteral("/contacts"), "PATCH").size(), 1u);
    EXPECT_EQ(sent(QStringLiteral("/rpc/clear_contact_dnc"), "POST").size(), 1u);
    EXPECT_EQ(lastToast(), QStringLiteral("Removed from the DNC list."));
}

TEST_F(ContactDetailTest, AFailedDoNotCallChangeShowsTheFailureAndFreesTheSwitch) {
    // Only the clearing call is refused. Contact reads still succeed, so there is a detail with a
    // switch to click.
    failing = {QStringLiteral("/rpc/clear_contact_dnc")};
    ContactDetailPanel* panel = openPanel();
    contacts[0].isDnc = true;
    container->invalidate(contactsProvider);
    settleLoads();
    AppSwitch* toggle = panel->detail()->dncToggle()->row()->toggle();
    toggle->click();
    settleLoads();
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
    ASSERT_NE(panel->detail(), nullptr);
    EXPECT_FALSE(panel->detail()->dncToggle()->isBusy());
    EXPECT_TRUE(panel->detail()->dncToggle()->row()->toggle()->isEnabled());
}

TEST_F(ContactDetailTest, NotesAreSavedOnlyWhenTheyHoldText) {
    ContactDetailPanel* panel = openPanel();
    struct Case {
        QString typed;
        bool save;
        std::size_t stored;
    };
    // Whitespace alone is not sent even when saved, and real text is not sent when dismissed, so
    // the total stays 0 for two passes. The padded text then makes it 1 and is stored trimmed.
    for (const Case& c : {Case{QStringLiteral("   \n "), true, 0}, Case{QStringLiteral("Called back"), false, 0},
                          Case{QStringLiteral("  Wants a quote \n"), true, 1}}) {
        SCOPED_TRACE(c.typed.toStdString());
        static_cast<QPushButton*>(panel->detail()->noteButton())->click();
        ContactNoteDialog* dialog = shownDialog<ContactNoteDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Note on Ana Ruiz"));
        dialog->box()->setPlainText(c.typed);
        (c.save ? dialog->actionButton() : dialog->dismissButton())->click();
        settleLoads();
        EXPECT_EQ(sent(QStringLiteral("/contact_notes"), "POST").size(), c.stored);
    }
    const Json note = bodyOf(sent(QStringLiteral("/contact_notes"), "POST").front());
    EXPECT_EQ(note.at("contact_id"), "c1");
    EXPECT_EQ(note.at("body"), "Wants a quote");
    EXPECT_EQ(lastToast(), QStringLiteral("Note added."));
    // Opening the panel accounts for one read, so a second one comes from the save.
    EXPECT_GE(sent(QStringLiteral("/contact_notes"), "GET").size(), 2u) << "the timeline reloads after a note";
}

TEST_F(ContactDetailTest, ANoteSavedAsTheDetailClosesReadsTheTimelineAgainOrTellsTheWindowItFailed) {
    struct Case {
        const char* name;
        bool fails;
    };
    for (const Case& c : {Case{"stored", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.name);
        failing = c.fails ? QStringList{QStringLiteral("/contact_notes")} : QStringList{};
        ContactDetailPanel* panel = openPanel();
        // Whatever else shows the timeline (another panel) sees it read again.
        const state::ProviderSubscription timeline = container->listen(
            contactTimelineProvider(QStringLiteral("c1")), [](const state::AsyncValue<std::vector<TimelineEntry>>&) {});
        settleLoads();
        // Taken after the panel and the listener have loaded, so only reads caused by the save can
        // exceed it.
        const std::size_t reads = sent(QStringLiteral("/contact_notes"), "GET").size();
        static_cast<QPushButton*>(panel->detail()->noteButton())->click();
        ContactNoteDialog* dialog = shownDialog<ContactNoteDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->box()->setPlainText(QStringLiteral("Wants a quote"));
        // Holding starts before the click, so the POST is recorded but stays unanswered while the
        // screen closes. Its answer arrives only after the release, when the detail that sent it
        // is gone.
        holdRequests();
        dialog->actionButton()->click();
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/contact_notes"), "POST").size() == 1; }));

        closeScreen();
        releaseRequests();
        settleLoads();

        if (c.fails) {
            ASSERT_FALSE(toasts().isEmpty()) << "the failure was lost with the detail";
            EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
        } else {
            EXPECT_GT(sent(QStringLiteral("/contact_notes"), "GET").size(), reads) << "the timeline was not read again";
            EXPECT_TRUE(toasts().isEmpty());
        }
        // Without this the second pass would count the first pass's POST as well and never see
        // exactly one.
        transport->requests.clear();
    }
}

TEST_F(ContactDetailTest, ADoNotCallStatusBlocksTheNumbersWhileTheSwitchShowsTheFlag) {
    // Only the status is set and the flag stays false, which separates the two: the switch follows
    // the flag, while the call buttons are disabled by the status.
    contacts[0].status = QStringLiteral("dnc");
    ContactDetailPanel* panel = openPanel();
    ASSERT_NE(panel->detail(), nullptr);
    EXPECT_FALSE(panel->detail()->dncToggle()->row()->toggle()->isChecked());
    const QList<QuickCallButton*> calls = panel->findChildren<QuickCallButton*>();
    ASSERT_EQ(calls.size(), 2);
    for (QuickCallButton* call : calls) {
        EXPECT_FALSE(call->isEnabled());
    }
    const QStringList texts = labelTexts(panel);
    // A string list matches whole entries, so the trailing space is part of the label's text.
    EXPECT_TRUE(texts.contains(QStringLiteral("Primary ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Mobile ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ruiz & Co")));
    EXPECT_TRUE(texts.contains(QStringLiteral("vip")));
}

TEST_F(ContactDetailTest, MissingNumbersAndPlacesAreSaidOrLeftOut) {
    ContactRow bare;
    bare.id = QStringLiteral("c9");
    bare.fullName = QStringLiteral("No Number");
    // The time zone is the only place detail given, so neither a location heading nor the zone
    // itself may appear.
    bare.timezone = QStringLiteral("America/New_York");
    contacts.push_back(bare);
    ContactDetailPanel* panel = openPanel(QStringLiteral("c9"));
    const QStringList texts = labelTexts(panel);
    EXPECT_TRUE(texts.contains(QStringLiteral("No number on record — this contact cannot be called.")));
    EXPECT_TRUE(panel->findChildren<QuickCallButton*>().isEmpty());
    EXPECT_FALSE(texts.contains(QStringLiteral("LOCATION"))) << "a time zone alone shows no location";
    EXPECT_FALSE(texts.contains(QStringLiteral("America/New_York")));

    ContactDetailPanel* gone = openPanel(QStringLiteral("c404"));
    EXPECT_EQ(gone->detail(), nullptr);
    EXPECT_TRUE(labelTexts(gone).contains(QStringLiteral("Contact not found")));
}

TEST_F(ContactDetailTest, TheTimelineMergesNewestFirstAndSaysWhenItFails) {
    // Seeded as call 14:00, message 14:30 and note the day before. Newest first gives message,
    // call, note, which simply joining calls, messages and notes in that order would not.
    calls = Json::array({{{"id", "t1"}, {"direction", "inbound"}, {"status", "completed"}, {"started_at", "2026-03-05T14:00:00Z"},
                          {"duration_seconds", 42}, {"disposition", nullptr}, {"notes", nullptr},
                          {"agent", {{"full_name", "Dana Demo"}}}}});
    messages = Json::array({{{"id", "t2"}, {"direction", "outbound"}, {"body", "See you at 3"}, {"status", "sent"},
                             {"created_at", "2026-03-05T14:30:00Z"}, {"agent", {{"full_name", "Dana Demo"}}}}});
    notes = Json::array({{{"id", "t3"}, {"body", "Prefers mornings"}, {"created_at", "2026-03-04T09:00:00Z"},
                          {"author", {{"full_name", "Dana Demo"}}}}});
    ContactDetailPanel* panel = openPanel();
    ASSERT_NE(panel->detail(), nullptr);
    EXPECT_EQ(panel->detail()->timeline()->titles(),
              (QStringList{QStringLiteral("Message sent"), QStringLiteral("Inbound call"), QStringLiteral("Note")}));
    // Fits the 14:30 message when the app's clock reads 15:00 UTC that day, so changing either
    // time breaks this check.
    EXPECT_TRUE(labelTexts(panel).contains(QStringLiteral("30m ago")));

    // One failing source out of three is enough for the failure text, while the rest of the detail
    // stays up.
    failing = {QStringLiteral("/sms_logs")};
    container->invalidate(contactTimelineProvider(QStringLiteral("c1")));
    settleLoads();
    ASSERT_NE(panel->detail(), nullptr);
    EXPECT_TRUE(labelTexts(panel).contains(QStringLiteral("Could not load the timeline.")));
}

}  // namespace
}  // namespace zelmo::test
