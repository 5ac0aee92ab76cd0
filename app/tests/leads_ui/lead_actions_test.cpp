/*
 * Drives the leads page through its outcome menu and row buttons and checks what is written to the
 * backend and what the user sees. A test steers the answers through the fixture's leadRows,
 * updatesFail and bookingForm, then looks at the written bodies with updates() and counts reloads
 * of the list with leadReads(). The work is asynchronous: an expected write is awaited with
 * waitFor(), while the absence of one is checked through settledUpdates(), after pending events
 * have run. Both counts grow over a test, so they are compared with a value taken before the step.
 */
#include "leads_ui_fixture.h"

#include "features/leads/presentation/lead_notes_dialog.h"
#include "features/leads/application/leads_screen_providers.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zelmo;
using test::LeadRow;

namespace {

// What an agent does to a lead: set its outcome, keep notes and turn it into a booking.
class LeadActionsTest : public test::LeadsUiFixture {
protected:
    LeadActionsTest() {
        // Filled before open(), which reads the rows. The first lead has attempts, notes and sheet
        // columns, the second is booked and has none of these, and the third differs by its
        // contact's do-not-call mark. Times are offsets from the fixture's clock, so texts such as
        // "2h ago" do not depend on the day.
        leadRows = Json::array({
            LeadRow{.id = QStringLiteral("l1"), .status = QStringLiteral("no_answer"), .category = QStringLiteral("cat-1"),
                    .attempts = 3, .lastAttemptAt = clock.now().addSecs(-2 * 3600),
                    .callbackAt = clock.now().addSecs(-60), .notes = QStringLiteral("Call after lunch"),
                    .extra = Json::parse(R"({"Zip": "10001", "Age": 36, "Budget": "High", "Source": null})")}
                .toJson(),
            LeadRow{.id = QStringLiteral("l2"), .status = QStringLiteral("booked"), .name = QStringLiteral("Grace Hopper"),
                    .phone = QStringLiteral("+12125550102"), .email = QStringLiteral("grace@example.com")}
                .toJson(),
            LeadRow{.id = QStringLiteral("l3"), .name = QStringLiteral("Alan Turing"), .phone = QStringLiteral("+12125550103"),
                    .contactIsDnc = true}
                .toJson(),
        });
    }

    // Chooses `label` in the lead's outcome menu.
    void chooseOutcome(const QString& leadId, const QString& label) {
        clickOutcome(leadId);
        QMenu* menu = outcomeMenu();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            if (item->text() == label) {
                // trigger() runs the action without closing the menu, as a click would, so the
                // menu is closed by hand.
                item->trigger();
                menu->close();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no outcome " << label.toStdString();
    }

    template <class Dialog>
    Dialog* dialog() const {
        // A dismissed dialog may remain a child of the window for a while, so only a visible one
        // counts as open. Null therefore means that no such dialog is showing.
        for (Dialog* open : window->findChildren<Dialog*>()) {
            if (open->isVisible()) {
                return open;
            }
        }
        return nullptr;
    }

    // The lead updates once the event loop has run what is pending.
    std::vector<Json> settledUpdates() {
        // The first pass can queue further work, such as a coroutine resuming after its dialog
        // closed, and the second pass runs that.
        settle();
        settle();
        return updates();
    }
};

TEST_F(LeadActionsTest, TheOutcomeMenuListsEveryOutcomeAndWritesTheChoice) {
    open();
    clickOutcome(QStringLiteral("l1"));
    QMenu* menu = outcomeMenu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (const QAction* item : menu->actions()) {
        labels.append(item->text());
    }
    EXPECT_EQ(labels, (QStringList{"New", "Called", "No Answer", "Voicemail", "Callback", "Booked", "Do Not Call"}));
    menu->close();

    // Taken before the two writes, because each of them is followed by a reload of the list.
    const int reads = leadReads();
    // The outcome the lead already has is written again; the callback time stays as it is.
    for (const QString& label : {QStringLiteral("Called"), QStringLiteral("No Answer")}) {
        chooseOutcome(QStringLiteral("l1"), label);
    }
    ASSERT_TRUE(waitFor([this] { return updates().size() == 2; }));
    // The body names only the changed column. Backend columns left out of a PATCH keep their
    // values, which is how the callback time survives.
    EXPECT_EQ(updates()[0], Json::parse(R"({"call_status": "called"})"));
    EXPECT_EQ(updates()[1], Json::parse(R"({"call_status": "no_answer"})"));
    // The filter in the query limits the write to this lead; the body does not say which row is
    // meant.
    EXPECT_TRUE(sent(QStringLiteral("/leads"), "PATCH")[0].url.query().contains(QStringLiteral("id=eq.l1")));
    EXPECT_TRUE(waitFor([&] { return leadReads() >= reads + 2; }));
}

TEST_F(LeadActionsTest, ACallbackNeedsBothADateAndATime) {
    // The pickers work in local time, while the backend receives UTC.
    const QDateTime now = clock.now().toLocalTime();
    const struct {
        const char* name;
        bool pickDate;
        bool pickTime;
    } cases[] = {{"date cancelled", false, false}, {"time cancelled", true, false}, {"both picked", true, true}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Updates pile up over the three cases, so each case counts from its own start.
        const std::size_t before = updates().size();
        chooseOutcome(QStringLiteral("l2"), QStringLiteral("Callback"));
        DatePickerDialog* date = dialog<DatePickerDialog>();
        ASSERT_NE(date, nullptr);
        // The date picker opens on tomorrow.
        EXPECT_EQ(date->date(), now.addDays(1).date());
        if (!c.pickDate) {
            date->dismissButton()->click();
            // Cancelling the date ends the whole change: the outcome is not written without its
            // callback time.
            EXPECT_EQ(settledUpdates().size(), before);
            continue;
        }
        date->actionButton()->click();
        settle();
        TimePickerDialog* time = dialog<TimePickerDialog>();
        ASSERT_NE(time, nullptr);
        // The time picker opens one hour ahead in whole minutes, so seconds are dropped before
        // comparing: 14:25:40 now gives 15:25:00.
        EXPECT_EQ(time->time(), QTime(now.addSecs(3600).time().hour(), now.addSecs(3600).time().minute()));
        if (!c.pickTime) {
            time->dismissButton()->click();
            EXPECT_EQ(settledUpdates().size(), before);
            continue;
        }
        time->actionButton()->click();
        ASSERT_TRUE(waitFor([&] { return updates().size() == before + 1; }));
        // Date and time are proposed separately. At 23:30 on the 5th they are the 6th and 00:30,
        // so the callback is one hour away, whereas at 14:00 it is 25 hours away.
        const QDateTime callback(now.addDays(1).date(), QTime(now.addSecs(3600).time().hour(), now.addSecs(3600).time().minute()));
        // Outcome and time travel in one write, so the lead is never a callback without a time in
        // between.
        EXPECT_EQ(updates().back(),
                  (Json{{"call_status", "callback"},
                        {"callback_at", callback.toUTC().toString(Qt::ISODateWithMs).toStdString()}}));
    }
}

TEST_F(LeadActionsTest, DoNotCallIsConfirmedFirst) {
    open();
    chooseOutcome(QStringLiteral("l2"), QStringLiteral("Do Not Call"));
    ConfirmDialog* confirm = dialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Mark Do Not Call?"));
    EXPECT_TRUE(labelTexts(confirm).contains(
        QStringLiteral("Grace Hopper will be added to the Do Not Call list. Calls and messages to them will be refused by "
                       "the server, not just hidden here.")));
    // Dismissing must leave the lead alone; the same choice is then made again to confirm it.
    confirm->dismissButton()->click();
    EXPECT_TRUE(settledUpdates().empty());

    chooseOutcome(QStringLiteral("l2"), QStringLiteral("Do Not Call"));
    confirm = dialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->actionButton()->text(), QStringLiteral("Mark DNC"));
    // The server answers the reload with the lead marked.
    Json marked = leadRows[1];
    // Changed before the click, because the reload that follows the write is answered from
    // leadRows.
    marked["call_status"] = "dnc";
    leadRows[1] = marked;
    confirm->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return updates().size() == 1; }));
    EXPECT_EQ(updates()[0], Json::parse(R"({"call_status": "dnc"})"));
    // The call button turns off only once the reloaded rows are shown, so this waits for more than
    // the write itself.
    ASSERT_TRUE(waitFor([this] { return !action(QStringLiteral("l2"), QLatin1String(LeadTable::kCallAction)).enabled; }));
}

TEST_F(LeadActionsTest, AFailedOutcomeChangeShowsAnErrorAndKeepsTheList) {
    open();
    // Set after open(), so the list is already loaded when the write is refused.
    updatesFail = true;
    const int reads = leadReads();
    chooseOutcome(QStringLiteral("l1"), QStringLiteral("Called"));
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty(); }));
    // A refused write causes no reload, so the cell below still shows the outcome from the first
    // read.
    EXPECT_EQ(leadReads(), reads);
    EXPECT_EQ(dataTable()->model()->row(rowOf(QStringLiteral("l1"))).cells[leadTable()->outcomeColumn()].text,
              QStringLiteral("No Answer"));
}

TEST_F(LeadActionsTest, TheNotesDialogShowsTheSheetAndSavesTheTextAsTyped) {
    open();
    // The tooltip tells whether the lead has a note: l1 has one, l2 does not.
    EXPECT_EQ(action(QStringLiteral("l1"), QLatin1String(LeadTable::kNotesAction)).toolTip, QStringLiteral("Notes"));
    EXPECT_EQ(action(QStringLiteral("l2"), QLatin1String(LeadTable::kNotesAction)).toolTip, QStringLiteral("Add a note"));
    clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kNotesAction));
    LeadNotesDialog* notes = dialog<LeadNotesDialog>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->windowTitle(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(notes->width(), LeadNotesDialog::kWidth);
    // Checked before its labels are read below, where a null value such as Source still gets its
    // line, with nothing after the colon.
    ASSERT_NE(notes->sheetBox(), nullptr);
    // Every entry, in the sheet's order (not sorted).
    EXPECT_EQ(labelTexts(notes->sheetBox()), (QStringList{"Zip: 10001", "Age: 36", "Budget: High", "Source: "}));
    // The attempt line combines the lead's count of 3 with its last attempt, two hours before the
    // fixture's clock.
    const QStringList texts = labelTexts(notes);
    EXPECT_TRUE(texts.contains(QStringLiteral("FROM THE IMPORTED SHEET")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 attempt(s), last 2h ago")));
    EXPECT_EQ(notes->text(), QStringLiteral("Call after lunch"));
    // The note field has the focus, so typing can start at once.
    EXPECT_EQ(notes->focusWidget(), notes->notes());

    // "Cancel" writes nothing.
    notes->cancelButton()->click();
    EXPECT_TRUE(settledUpdates().empty());

    // An emptied field is written as an empty text; blanks stay as typed.
    for (const QString& typed : {QString(), QStringLiteral("  later  ")}) {
        clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kNotesAction));
        notes = dialog<LeadNotesDialog>();
        ASSERT_NE(notes, nullptr);
        notes->notes()->setPlainText(typed);
        // Counted anew for each round, since every save must cause exactly one reload.
        const int reads = leadReads();
        notes->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return dialog<LeadNotesDialog>() == nullptr && leadReads() == reads + 1; }));
        // The save reads the leads again itself; the page says so once the dialog has closed.
        EXPECT_TRUE(waitFor([&] { return toastText() == QStringLiteral("Notes saved."); }));
    }
    ASSERT_EQ(updates().size(), 2u);
    EXPECT_EQ(updates()[0], Json::parse(R"({"notes": ""})"));
    EXPECT_EQ(updates()[1], Json::parse(R"({"notes": "  later  "})"));

    // A lead never tried and without extra columns shows neither.
    clickAction(QStringLiteral("l2"), QLatin1String(LeadTable::kNotesAction));
    notes = dialog<LeadNotesDialog>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->sheetBox(), nullptr);
    // Joining the labels lets one search find the words inside any of them; contains() on the list
    // would match whole labels only.
    EXPECT_FALSE(labelTexts(notes).join(u'|').contains(QStringLiteral("attempt(s)")));
    notes->cancelButton()->click();
}

TEST_F(LeadActionsTest, NotesSavedAsThePageClosesAreReadAgainOrTheirFailureReachesTheWindow) {
    // The successful round goes first: a toast left on the window by the refused one could upset
    // the check that there is none.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "refused" : "saved");
        updatesFail = fails;
        // The page is opened anew in each round, because the round ends with it closed. The
        // subscription below lasts until the end of the round, so the list still has a listener
        // once the page is gone.
        open();
        // Whatever else shows the leads (the page opened again) sees them read again.
        const state::ProviderSubscription leads =
            container->listen(detail::leadsProvider, [](const state::AsyncValue<std::vector<Lead>>&) {});
        clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kNotesAction));
        LeadNotesDialog* notes = dialog<LeadNotesDialog>();
        ASSERT_NE(notes, nullptr);
        notes->notes()->setPlainText(QStringLiteral("Prefers mornings"));
        const int reads = leadReads();
        // The first round's write is still in the request log, so the second must look for one
        // more.
        const std::size_t patches = sent(QStringLiteral("/leads"), "PATCH").size();
        // Holding the requests keeps the save unanswered while the page closes. The write must
        // have been sent before closeScreen(), and the answer is let go only after it; otherwise
        // the save would finish with its page still open.
        holdRequests();
        notes->saveButton()->click();
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/leads"), "PATCH").size() > patches; }));

        closeScreen();
        releaseRequests();
        settle();

        // A failure is shown on the window, which outlives the page. A success shows no toast,
        // because the page that would announce it is gone, but the leads are still read again.
        if (fails) {
            EXPECT_FALSE(toastText().isEmpty()) << "the failure was lost with the page";
        } else {
            EXPECT_GT(leadReads(), reads);
            EXPECT_TRUE(toastText().isEmpty());
        }
    }
}

TEST_F(LeadActionsTest, AFailedNotesSaveKeepsTheDialogAndTheText) {
    open();
    updatesFail = true;
    clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kNotesAction));
    LeadNotesDialog* notes = dialog<LeadNotesDialog>();
    ASSERT_NE(notes, nullptr);
    notes->notes()->setPlainText(QStringLiteral("Prefers mornings"));
    notes->saveButton()->click();
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty(); }));
    EXPECT_NE(toastText(), QStringLiteral("Notes saved."));
    // The same dialog object must still be showing, not a new one opened with the old text.
    ASSERT_EQ(dialog<LeadNotesDialog>(), notes);
    EXPECT_EQ(notes->text(), QStringLiteral("Prefers mornings"));
    notes->cancelButton()->click();
}

TEST_F(LeadActionsTest, ConvertToBookingOpensTheFormFilledFromTheLead) {
    std::vector<std::optional<BookingPrefill>> opened;
    bool saves = true;
    // Called in place of the real form: it records what the form would be filled with and answers
    // whether the user saved. It reads saves at each call, so the test can change the answer
    // later.
    bookingForm = [&](QWidget*, std::optional<BookingPrefill> prefill) -> QCoro::Task<bool> {
        opened.push_back(std::move(prefill));
        co_return saves;
    };
    open();
    EXPECT_TRUE(buttonTexts(screen->header()).contains(QStringLiteral("New Booking")));
    EXPECT_EQ(actionIds(QStringLiteral("l1")),
              (QStringList{LeadTable::kCallAction, LeadTable::kBookAction, LeadTable::kNotesAction}));
    // A booked lead may be booked again; a do-not-call lead may not.
    EXPECT_EQ(action(QStringLiteral("l1"), QLatin1String(LeadTable::kBookAction)).toolTip, QStringLiteral("Convert to Booking"));
    EXPECT_EQ(action(QStringLiteral("l2"), QLatin1String(LeadTable::kBookAction)).toolTip, QStringLiteral("Already booked"));
    EXPECT_TRUE(action(QStringLiteral("l2"), QLatin1String(LeadTable::kBookAction)).enabled);
    // This lead is refused because of its contact's do-not-call mark; being booked does not
    // disable the button for l2.
    EXPECT_FALSE(action(QStringLiteral("l3"), QLatin1String(LeadTable::kBookAction)).enabled);

    const int reads = leadReads();
    clickAction(QStringLiteral("l2"), QLatin1String(LeadTable::kBookAction));
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    BookingPrefill expected;
    expected.leadId = QStringLiteral("l2");
    expected.contactId = QStringLiteral("c-l2");
    expected.name = QStringLiteral("Grace Hopper");
    expected.number = QStringLiteral("+12125550102");
    expected.email = QStringLiteral("grace@example.com");
    expected.leadsSource = QStringLiteral("March list");
    // The whole prefill is compared, so a field not set in expected, such as categoryId, must keep
    // its default for this lead.
    EXPECT_EQ(opened[0], expected);
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Booking submitted. The lead is marked booked once it is confirmed."));
    // A saved form causes one reload, although the page itself writes nothing to the lead.
    EXPECT_TRUE(waitFor([&] { return leadReads() == reads + 1; }));
    EXPECT_TRUE(settledUpdates().empty()) << "the lead's outcome is the backend's to change";

    // A form closed without saving changes nothing.
    saves = false;
    clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kBookAction));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1]->categoryId, QStringLiteral("cat-1"));
    // Called only to let pending work run; the count below must still include just the reload from
    // the first booking.
    settledUpdates();
    EXPECT_EQ(leadReads(), reads + 1);

    // Supervisors book from the header only.
    signIn(AppRole::admin);
    // The change of user loads the list again, so the test waits for rows before it looks at their
    // buttons.
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::rows; }));
    EXPECT_TRUE(buttonTexts(screen->header()).contains(QStringLiteral("New Booking")));
    EXPECT_FALSE(actionIds(QStringLiteral("l1")).contains(QLatin1String(LeadTable::kBookAction)));
}

}  // namespace
