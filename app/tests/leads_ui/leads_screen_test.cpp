/*
 * Drives the whole leads page against a fake server and checks what each role sees, how rows are
 * drawn, and what clicks and filters lead to. The fixture class lists three leads and two batches;
 * a test signs in, opens the page, acts on it through real widgets, and then reads the table
 * model, the recorded requests or the fake softphone. Replies arrive through the event loop, so
 * checks come after settle() or inside waitFor(). The fake server returns the same rows whatever
 * the query, so filters are checked by the text of the request and not by the rows shown.
 */
#include "leads_ui_fixture.h"

#include "features/leads/presentation/lead_filter_bar.h"
#include "features/leads/presentation/lead_import_dialog.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/leads_screen.h"
#include "features/leads/application/leads_screen_providers.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

using namespace zelmo;
using test::LeadRow;

namespace {

// The three leads cover the cases the tests need: l1 is callable and has a company and sheet
// columns, l2 is itself marked do-not-call and has no batch or agent, and l3 has no name, two
// tries and a contact who is do-not-call.
class LeadsScreenTest : public test::LeadsUiFixture {
protected:
    LeadsScreenTest() {
        leadRows = Json::array({
            LeadRow{.id = QStringLiteral("l1"), .company = QStringLiteral("Analytical Engines"),
                    .extra = Json::parse(R"({"Zip": "10001", "Age": 36, "Budget": "High"})")}
                .toJson(),
            LeadRow{.id = QStringLiteral("l2"), .status = QStringLiteral("dnc"), .name = QStringLiteral("Grace Hopper"),
                    .phone = QStringLiteral("+12125550102"), .batch = std::nullopt, .agent = std::nullopt}
                .toJson(),
            LeadRow{.id = QStringLiteral("l3"), .status = QStringLiteral("called"), .name = std::nullopt,
                    .phone = QStringLiteral("+12125550103"), .attempts = 2, .contactIsDnc = true}
                .toJson(),
        });
        batchRows = Json::array({Json{{"id", "b1"}, {"name", "March list"}}, Json{{"id", "b2"}, {"name", "April list"}}});
    }

    const DataTableModel& model() const { return *dataTable()->model(); }
    // Finds the row by lead id each time, so a check does not depend on the order of the rows. The
    // column number does depend on the role, as an agent's table has no Agent column.
    QString cellText(const QString& leadId, int column) const { return model().row(rowOf(leadId)).cells[column].text; }
};

TEST_F(LeadsScreenTest, EachRoleSeesItsOwnFace) {
    const struct {
        AppRole role;
        QString title;
        QString subtitle;
        QString cardTitle;
        bool agentColumn;
        bool ownLeadsOnly;
        bool canImport;
    } cases[] = {
        {AppRole::agent, "My Leads", "Work your list -- call, text, and convert the good ones", "My assigned leads", false,
         true, false},
        {AppRole::admin, "Leads", "Upload lead lists and track how they are being consumed", "All leads", true, false, true},
        {AppRole::superAdmin, "Leads", "Upload lead lists and track how they are being consumed", "All leads", true, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.wire().toStdString());
        // The role is set before open(), which closes the page of the case before, so each case
        // starts on a fresh page built for its role.
        signIn(c.role);
        open();
        const QStringList header = labelTexts(screen->header());
        EXPECT_TRUE(header.contains(c.title)) << header.join(u'|').toStdString();
        EXPECT_TRUE(header.contains(c.subtitle));
        EXPECT_TRUE(labelTexts(screen->card()->header()).contains(c.cardTitle));
        const QStringList buttons = buttonTexts(screen->header());
        EXPECT_EQ(buttons.contains(QStringLiteral("Add Leads")), c.canImport) << buttons.join(u'|').toStdString();
        EXPECT_TRUE(buttons.contains(QStringLiteral("Refresh")));
        // Bookings cannot be made yet: no booking action anywhere.
        EXPECT_FALSE(buttons.contains(QStringLiteral("New Booking")));
        EXPECT_FALSE(actionIds(QStringLiteral("l1")).contains(QLatin1String(LeadTable::kBookAction)));

        const QStringList expectedColumns = c.agentColumn
                                                ? QStringList{"Name", "Phone", "Batch", "Agent", "Tries", "Status", "Actions"}
                                                : QStringList{"Name", "Phone", "Batch", "Tries", "Status", "Actions"};
        EXPECT_EQ(columnTitles(), expectedColumns);
        // Both directions are checked: an agent's query must be limited to their own id, and a
        // supervisor's must not be.
        EXPECT_EQ(lastLeadQuery().contains(QStringLiteral("assigned_agent_id=eq.") + kOwnId), c.ownLeadsOnly)
            << lastLeadQuery().toStdString();
        EXPECT_TRUE(lastLeadQuery().contains(QStringLiteral("limit=1000&offset=0"))) << "every lead, a page at a time";

        // Only an agent changes outcomes here.
        clickOutcome(QStringLiteral("l1"));
        // The click is the same for each role; a null menu afterwards shows that the status cell
        // does not open for supervisors.
        EXPECT_EQ(outcomeMenu() != nullptr, c.role == AppRole::agent);
        if (QMenu* menu = outcomeMenu()) {
            menu->close();
        }
    }
}

TEST_F(LeadsScreenTest, RowsShowTheLeadAsListed) {
    // The column numbers below follow the supervisor's layout: 0 name, 1 phone, 2 batch, 3 agent,
    // 4 tries, 5 status. As an agent, tries would be column 3.
    signIn(AppRole::admin);
    open();
    ASSERT_EQ(model().rowCount(), 3);
    // Name, then the company and the first two extra columns in sheet order.
    EXPECT_EQ(cellText(QStringLiteral("l1"), 0), QStringLiteral("Ada Lovelace"));
    // The sheet has Zip, Age and Budget. Only the first two appear, Zip ahead of Age, so the
    // columns are not sorted by name, and the number 36 is shown as text.
    EXPECT_EQ(model().row(0).cells[0].secondary, QStringLiteral("Analytical Engines  -  Zip: 10001  -  Age: 36"));
    // A nameless lead goes by its number; missing batch, agent and tries read as such.
    EXPECT_EQ(cellText(QStringLiteral("l3"), 0), QStringLiteral("+12125550103"));
    EXPECT_EQ(cellText(QStringLiteral("l2"), 2), QStringLiteral("--"));
    EXPECT_EQ(cellText(QStringLiteral("l2"), 3), QStringLiteral("Unassigned"));
    EXPECT_EQ(cellText(QStringLiteral("l1"), 4), QStringLiteral("--"));
    EXPECT_EQ(cellText(QStringLiteral("l3"), 4), QStringLiteral("2"));
    EXPECT_EQ(cellText(QStringLiteral("l2"), 5), QStringLiteral("Do Not Call"));
    // A lead marked do-not-call, or whose contact is, is struck through and cannot be called.
    for (const char* id : {"l2", "l3"}) {
        // l2 is blocked by its own status. l3 has the status "called" and is blocked only through
        // its contact.
        EXPECT_TRUE(model().row(rowOf(QString::fromLatin1(id))).cells[1].blocked) << id;
        EXPECT_FALSE(action(QString::fromLatin1(id), QLatin1String(LeadTable::kCallAction)).enabled) << id;
    }
    EXPECT_TRUE(action(QStringLiteral("l1"), QLatin1String(LeadTable::kCallAction)).enabled);
}

TEST_F(LeadsScreenTest, ARowCallsThroughTheSoftphoneAndADncRowCannot) {
    open();
    // The line has to be ready first: otherwise the tooltip would be the warning, and the blocked
    // rows would prove nothing by not dialling.
    line->setReady(true);
    settle();
    EXPECT_EQ(action(QStringLiteral("l1"), QLatin1String(LeadTable::kCallAction)).toolTip, QStringLiteral("Call Ada Lovelace"));
    clickAction(QStringLiteral("l2"), QLatin1String(LeadTable::kCallAction));
    clickAction(QStringLiteral("l3"), QLatin1String(LeadTable::kCallAction));
    // Both blocked rows are clicked before l1, so the single number expected later also shows that
    // neither of them was dialled late.
    EXPECT_TRUE(line->dialled.isEmpty());
    clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kCallAction));
    // Dialling and the move to the calling page follow the click through the event loop, so both
    // are waited for.
    ASSERT_TRUE(waitFor([this] { return !line->dialled.isEmpty(); }));
    EXPECT_EQ(line->dialled, QStringList{QStringLiteral("+12125550101")});
    EXPECT_TRUE(waitFor([this] { return router->currentLocation().path() == QLatin1String("/calling"); }));
}

TEST_F(LeadsScreenTest, TheCallButtonWarnsWhileTheSoftphoneIsNotReady) {
    open();
    EXPECT_EQ(action(QStringLiteral("l1"), QLatin1String(LeadTable::kCallAction)).toolTip, QStringLiteral("Softphone not ready"));
    // The line is left as the fixture made it, not ready. The click must still be answered, with a
    // toast in place of a call.
    clickAction(QStringLiteral("l1"), QLatin1String(LeadTable::kCallAction));
    EXPECT_TRUE(line->dialled.isEmpty());
    EXPECT_FALSE(toastText().isEmpty());
}

TEST_F(LeadsScreenTest, LoadingFailedAndEmptyListsShowTheirStates) {
    // Loading: the table's placeholder and a small one in place of the figures.
    transport->clock = &clock;
    // The reply is held for one second of the fixture's clock, so the loading state lasts until
    // the clock is advanced by that second and does not depend on how fast the test runs.
    transport->latency = std::chrono::seconds(1);
    signIn(AppRole::admin);
    open();
    EXPECT_EQ(dataTable()->page(), DataTable::Page::loading);
    EXPECT_EQ(screen->figures()->findChild<StatCardRow*>(), nullptr);
    EXPECT_NE(screen->figures(), nullptr);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::rows; }));
    // Without this, later replies would again wait for a clock that nobody moves.
    transport->latency = std::chrono::milliseconds(0);

    // A failed reload keeps the rows and the figures.
    unreachable = {QStringLiteral("/leads")};
    // The pointer is kept to show that the same widget stays in place after the failed read, and
    // not just one with equal numbers.
    QWidget* const figures = screen->figures();
    container->invalidate(detail::leadsProvider);
    settle();
    EXPECT_EQ(dataTable()->page(), DataTable::Page::rows);
    EXPECT_EQ(screen->figures(), figures);

    // Failed with nothing shown yet (another user signed in): the message and "Try again", which reads
    // again; no figures.
    signIn(AppRole::admin, QStringLiteral("u-other"));
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::error; }));
    EXPECT_EQ(screen->figures(), nullptr);
    EXPECT_TRUE(labelTexts(dataTable()).contains(QStringLiteral("Something went wrong")));
    unreachable.clear();
    leadRows = Json::array();
    // Counted after the server is reachable again and just before the click, so the check for
    // reads + 1 shows that one click makes exactly one read.
    const int reads = leadReads();
    ASSERT_TRUE(test::LeadsUiFixture::buttonTexts(dataTable()).contains(QStringLiteral("Try again")));
    for (QAbstractButton* button : dataTable()->findChildren<QAbstractButton*>()) {
        // The table holds buttons for its other states too, so only one that shows within the
        // table is clicked.
        if (button->isVisibleTo(dataTable()) && button->text() == QLatin1String("Try again")) {
            button->click();
        }
    }
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::empty; }));
    EXPECT_EQ(leadReads(), reads + 1);

    // Empty: what each face says.
    const QStringList supervisor = labelTexts(dataTable());
    EXPECT_TRUE(supervisor.contains(QStringLiteral("No leads yet")));
    EXPECT_TRUE(supervisor.contains(QStringLiteral("Upload a lead list to get started.")));
    EXPECT_TRUE(buttonTexts(dataTable()).contains(QStringLiteral("Add Leads")));
    // The list is still empty, so only the role changes: the agent gets other words and no import
    // button.
    signIn(AppRole::agent);
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::empty; }));
    EXPECT_TRUE(labelTexts(dataTable()).contains(QStringLiteral("No leads assigned yet")));
    EXPECT_FALSE(buttonTexts(dataTable()).contains(QStringLiteral("Add Leads")));
}

TEST_F(LeadsScreenTest, SupervisorsOpenTheImportFromTheHeader) {
    signIn(AppRole::admin);
    open();
    // Taken before the dialog opens, so a read caused by either opening or cancelling it would
    // show in the count.
    const int reads = leadReads();
    for (QPushButton* button : screen->header()->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Add Leads")) {
            button->click();
        }
    }
    settle();
    auto* dialog = window->findChild<LeadImportDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Cancelled: nothing was imported, so nothing is read again.
    dialog->cancelButton()->click();
    // The loop is run twice so that a read started only after the dialog has closed would also be
    // counted.
    settle();
    settle();
    EXPECT_EQ(leadReads(), reads);
}

TEST_F(LeadsScreenTest, NobodySignedInSeesAnEmptyPage) {
    // With no user there is no role to pick a face for, so the body of the page must stay hidden.
    signIn(std::nullopt);
    open();
    EXPECT_FALSE(screen->body()->isVisible());
}

TEST_F(LeadsScreenTest, FiltersAreKeptAndReachTheQuery) {
    signIn(AppRole::admin);
    open();
    LeadFilterBar* filters = screen->filterBar();
    filters->search()->setText(QStringLiteral("ada"));
    filters->status()->combo()->setCurrentIndex(6);
    // Setting the index from code does not emit activated(), which Qt sends only for a user's
    // choice, so it is emitted by hand to act as one. Entry 6 is "Booked", as the query and the
    // reopened page confirm.
    emit filters->status()->combo()->activated(6);
    filters->callbacksOnly()->click();
    // Set straight on the provider, because the control offers only listed batches and "gone" is
    // not one of them.
    container->notifier(detail::batchFilterProvider).set(QStringLiteral("gone"));
    settle();
    ASSERT_TRUE(waitFor([this] { return lastLeadQuery().contains(QStringLiteral("batch_id=eq.gone")); }));
    const QString query = lastLeadQuery();
    // Both conditions on call_status are sent side by side: the callbacks filter adds its own and
    // does not replace the chosen status.
    EXPECT_TRUE(query.contains(QStringLiteral("call_status=eq.booked")));
    EXPECT_TRUE(query.contains(QStringLiteral("call_status=eq.callback")));
    EXPECT_TRUE(query.contains(QStringLiteral("ada")));

    // Back on the page, the controls show the kept values; a batch that is not listed shows as all.
    closeScreen();
    open();
    // Fetched again, as the earlier pointer belongs to the page that was closed.
    filters = screen->filterBar();
    EXPECT_EQ(filters->search()->text(), QStringLiteral("ada"));
    EXPECT_EQ(filters->status()->combo()->currentText(), QStringLiteral("Booked"));
    EXPECT_TRUE(filters->callbacksOnly()->isChecked());
    EXPECT_EQ(filters->batch()->combo()->currentText(), QStringLiteral("All batches"));
    // "All batches" and the two listed ones; the missing batch does not get an entry of its own.
    EXPECT_EQ(filters->batch()->combo()->count(), 3);
    // The control falls back to "All batches", but the kept value still filters the query.
    EXPECT_TRUE(lastLeadQuery().contains(QStringLiteral("batch_id=eq.gone")));
}

TEST_F(LeadsScreenTest, AtPhoneWidthTheTableScrollsSideways) {
    open(390, 800);
    QTableView* view = dataTable()->view();
    // A maximum above zero means the columns are wider than the view, so there is something to
    // scroll to.
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    int width = 0;
    for (int column = 0; column < model().columnCount(); ++column) {
        width += view->horizontalHeader()->sectionSize(column);
    }
    // The columns keep their minimum total width while the page itself stays within the 390 of the
    // window: the table scrolls, not the page.
    EXPECT_GE(width, LeadTable::kMinimumWidth);
    EXPECT_LE(screen->width(), 390);
}

TEST_F(LeadsScreenTest, BelowPhoneWidthTheFiltersMoveAboveTheTable) {
    open(1280, 800);
    // 600 and 599 sit on either side of the limit, and 1000 afterwards checks that the bar also
    // moves back. One page is resized throughout, so this covers moving the bar and not just its
    // first placement.
    for (const auto& [width, inHeader] : {std::pair{600, true}, std::pair{599, false}, std::pair{1000, true}}) {
        SCOPED_TRACE(width);
        resizeWindow(width, 800);
        ASSERT_NE(screen->filterBar(), nullptr);
        EXPECT_EQ(screen->card()->header()->isAncestorOf(screen->filterBar()), inHeader);
        // Wherever the bar goes, it must stay inside the card.
        EXPECT_TRUE(screen->card()->isAncestorOf(screen->filterBar()));
    }
}

}  // namespace
