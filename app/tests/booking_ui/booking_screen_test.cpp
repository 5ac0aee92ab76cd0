/*
 * Runs the booking pipeline screen against five faked bookings, from what each role sees to bulk
 * moves, live updates, page states and filters. Tests act through the widgets and then compare
 * three things: the table's model, the providers in the container, and the requests recorded by
 * the fixture. The selection, the search and the category filter live in providers, not in
 * widgets, so they can be read directly and can outlast the rows or the screen that set them.
 * Requests finish after the click that starts them, so most checks wait for a condition or settle
 * first. One test needs no screen and checks the layout arithmetic of the number cell.
 */
#include "booking_ui_fixture.h"

#include "features/booking/presentation/booking_detail_panel.h"
#include "features/booking/presentation/booking_form_category_field.h"
#include "features/booking/presentation/booking_form_dialog.h"
#include "features/booking/presentation/booking_pipeline_bulk_bar.h"
#include "features/booking/presentation/booking_pipeline_filter_bar.h"
#include "features/booking/presentation/booking_pipeline_tab.h"
#include "features/booking/presentation/booking_pipeline_tabs.h"
#include "features/booking/presentation/booking_screen.h"
#include "features/booking/application/booking_screen_providers.h"
#include "features/booking/presentation/booking_table.h"
#include "features/booking/presentation/booking_table_delegate.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/field_error.h"
#include "shared/widgets/reason_dialog.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

using namespace zelmo;
using test::BookingRow;

namespace {

namespace pipeline = booking_pipeline;

class BookingScreenTest : public test::BookingUiFixture {
protected:
    // Pending lists b1, b2 and b3, while b4 and b5 sit in tabs of their own. b2 is returned and
    // also has an edit requested, so it shows which of the two pills wins. b3 belongs to another
    // agent and is what an agent must not see listed. Several tests rely on this order and on the
    // index of a row.
    BookingScreenTest() {
        bookingRows = Json::array({
            BookingRow{.id = QStringLiteral("b1"), .name = QStringLiteral("Maria Santos")}.toJson(),
            BookingRow{.id = QStringLiteral("b2"), .status = QStringLiteral("returned"), .name = QStringLiteral("Jon Reyes"),
                       .editRequested = true}
                .toJson(),
            BookingRow{.id = QStringLiteral("b3"), .name = QStringLiteral("Ana Cruz"), .agentId = kOtherAgentId,
                       .agentName = std::nullopt, .editRequested = true}
                .toJson(),
            BookingRow{.id = QStringLiteral("b4"), .status = QStringLiteral("confirmed"), .name = QStringLiteral("Lea Tan"),
                       .emailStatus = QStringLiteral("sent"), .smsStatus = QStringLiteral("failed")}
                .toJson(),
            BookingRow{.id = QStringLiteral("b5"), .status = QStringLiteral("rejected"), .name = QStringLiteral("Ivy Go")}
                .toJson(),
        });
    }

    // Reads the model's columns, so the tick column counts as well, with an empty title.
    QStringList columnTitles() const {
        QStringList titles;
        for (const DataColumn& column : model().columns()) {
            titles.append(column.title);
        }
        return titles;
    }

    // The key of a table row is the booking's id; the ids come in the order shown, so comparing
    // them checks the sorting too.
    QStringList listedIds() const {
        QStringList ids;
        for (int row = 0; row < model().rowCount(); ++row) {
            ids.append(model().row(row).key);
        }
        return ids;
    }

    QStringList moveLabels() const {
        QStringList labels;
        for (QPushButton* button : pipeline->bulkBar()->moveButtons()) {
            labels.append(button->text());
        }
        return labels;
    }

    // Read from the provider rather than from the tick marks, so it also holds ids of rows that
    // are not listed at the moment.
    QSet<QString> selection() const { return container->read(pipeline::selectionProvider); }

    // The wait ends on rows but also on an empty or failed page, so it works for tabs with nothing
    // in them. Its result is not checked here: callers assert the page or the rows they expect.
    void chooseTab(BookingStatus status) {
        pipeline->tabs()->tab(status)->click();
        settle();
        waitFor([this] { return table()->showsRows() || table()->table()->page() != DataTable::Page::loading; });
    }
};

TEST_F(BookingScreenTest, EachRoleSeesItsOwnFace) {
    // An agent gets neither the tick column nor Agent and Delivery, and b3 is missing from their
    // list because it is another agent's booking.
    const struct {
        AppRole role;
        QString title;
        QString subtitle;
        QStringList columns;
        QStringList listed;
    } cases[] = {
        {AppRole::agent, "My Bookings", "Submit a booking and follow it to confirmation",
         {"Reference", "Client", "Number", "Schedule"}, {"b1", "b2"}},
        {AppRole::admin, "Booking Pipeline", "Work every submission through to confirmed",
         {"", "Reference", "Client", "Number", "Schedule", "Agent", "Delivery"}, {"b1", "b2", "b3"}},
        {AppRole::superAdmin, "Booking Pipeline", "Work every submission through to confirmed",
         {"", "Reference", "Client", "Number", "Schedule", "Agent", "Delivery"}, {"b1", "b2", "b3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.wire().toStdString());
        signIn(c.role);
        openPipeline();
        const QStringList header = labelTexts(pipeline->header());
        EXPECT_TRUE(header.contains(c.title)) << header.join(u'|').toStdString();
        EXPECT_TRUE(header.contains(c.subtitle));
        EXPECT_EQ(buttonTexts(pipeline->header()), (QStringList{"New Booking", "Refresh"}));
        EXPECT_EQ(columnTitles(), c.columns);
        // Pending lists the returned bookings too; an agent only their own.
        EXPECT_EQ(listedIds(), c.listed);
        const bool supervisor = c.role != AppRole::agent;
        // Checks both directions: the agent's list query must carry the filter on their own id,
        // and a supervisor's must not.
        EXPECT_EQ(lastListQuery().contains(QStringLiteral("agent_id=eq.") + kOwnId), !supervisor)
            << lastListQuery().toStdString();
        // Without a tick column there is no select-all box either, so it is null for an agent.
        EXPECT_EQ(table()->selectAll() != nullptr, supervisor);
        // The counts are never narrowed to the agent: three of the five bookings are pending or returned.
        EXPECT_EQ(pipeline->tabs()->tab(BookingStatus::pending)->count(), 3);
        EXPECT_EQ(pipeline->tabs()->tab(BookingStatus::pending)->toolTip(), QStringLiteral("3 bookings pending or returned"));
        EXPECT_EQ(pipeline->tabs()->tab(BookingStatus::confirmed)->count(), 1);
        // The tab counts are fetched with HEAD requests, apart from the query that loads the list.
        for (const supabase::HttpRequest& count : sent(QStringLiteral("/bookings"), "HEAD")) {
            EXPECT_FALSE(supabase::test::decodedQuery(count).contains(QStringLiteral("agent_id")));
        }
        // Nothing has been ticked, and the bar appears only with a selection.
        EXPECT_TRUE(pipeline->bulkBar()->isHidden());
    }
}

TEST(BookingNumberCellTest, TheNumberComesFirstAndWholeItsNoteAfterIt) {
    const QRect area(10, 0, 180, 40);
    // The area spans 180 pixels from x = 10, so it ends at 190. A number 100 wide ends at 110, a
    // gap of 6 follows, and the note starts at 116 with 74 left: a note of 300 is cut to that. A
    // number 176 wide puts the note at 192, past the end, so its width becomes 0 and not negative.
    // A number of 240 is itself cut to 180.
    const struct {
        int number;
        int note;
        QRect numberRect;
        QRect noteRect;
    } cases[] = {
        {100, 40, QRect(10, 0, 100, 40), QRect(116, 0, 40, 40)},   // both fit
        {100, 300, QRect(10, 0, 100, 40), QRect(116, 0, 74, 40)},  // a long note is cut, never the number
        {100, 0, QRect(10, 0, 100, 40), QRect(116, 0, 0, 40)},     // no note
        {176, 40, QRect(10, 0, 176, 40), QRect(192, 0, 0, 40)},    // no room left: the note goes
        {240, 40, QRect(10, 0, 180, 40), QRect(196, 0, 0, 40)},    // a cell too narrow for the number itself
    };
    for (const auto& c : cases) {
        const auto [number, note] = BookingTableDelegate::numberLayout(area, c.number, c.note);
        EXPECT_EQ(number, c.numberRect) << c.number << " / " << c.note;
        // Only the left edge and the width of the note are compared; the number's rectangle has to
        // match as a whole.
        EXPECT_EQ(note.left(), c.noteRect.left()) << c.number << " / " << c.note;
        EXPECT_EQ(note.width(), c.noteRect.width()) << c.number << " / " << c.note;
    }
}

TEST_F(BookingScreenTest, NobodySignedInShowsNothingAndAsksNothing) {
    signIn(std::nullopt);
    openPipeline();
    // Gives a stray request time to show up, since the check below is for something that must not
    // happen.
    settle();
    EXPECT_FALSE(pipeline->body()->isVisible());
    EXPECT_TRUE(sent(QStringLiteral("/bookings")).empty());
}

TEST_F(BookingScreenTest, RowsShowTheBookingAsListed) {
    // b6 has neither an E.164 number nor a time of submission, so it takes the fallbacks checked
    // further down. It has to be added before the screen opens and loads the list.
    bookingRows.push_back(BookingRow{.id = QStringLiteral("b6"), .status = QStringLiteral("confirmed"),
                                     .numberE164 = std::nullopt, .numberNote = QStringLiteral("Mobile"),
                                     .submittedAt = std::nullopt}
                              .toJson());
    openPipeline();
    // The number and delivery columns are asked of the table. The others are written as positions
    // in the supervisor's layout: 1 Reference, 2 Client, 4 Schedule, 5 Agent. A new column before
    // them would shift these checks.
    const BookingTable& shown = *table();
    // Reference: bold reference over the category's name, in its colour.
    EXPECT_EQ(cell(QStringLiteral("b1"), 1).text, QStringLiteral("BK-2026-b1"));
    EXPECT_EQ(cell(QStringLiteral("b1"), 1).secondary, QStringLiteral("Resorts"));
    // The same colour as #0F766E, written with a leading alpha byte.
    EXPECT_EQ(cell(QStringLiteral("b1"), 1).color, QColor(0xFF0F766E));
    // Client: "Returned" wins over "Edit requested"; the e-mail below.
    const auto pill = [this](const QString& id) {
        // The pill is the first action of the client cell and its tool tip carries the wording. A
        // cell without actions has no pill, which reads here as an empty string.
        const DataCell& client = cell(id, 2);
        return client.actions.isEmpty() ? QString() : client.actions.first().toolTip;
    };
    EXPECT_EQ(pill(QStringLiteral("b1")), QString());
    EXPECT_EQ(pill(QStringLiteral("b2")), QStringLiteral("Returned"));
    EXPECT_EQ(cell(QStringLiteral("b2"), 2).color, QColor(0xFFB45309));
    EXPECT_EQ(pill(QStringLiteral("b3")), QStringLiteral("Edit requested"));
    EXPECT_EQ(cell(QStringLiteral("b3"), 2).color, QColor(0xFF1D4ED8));
    EXPECT_EQ(cell(QStringLiteral("b1"), 2).secondary, QStringLiteral("maria@example.com"));
    // Schedule; no agent reads "--".
    EXPECT_EQ(cell(QStringLiteral("b1"), 4).text, QStringLiteral("3/12/2026 14:30 EST"));
    EXPECT_EQ(cell(QStringLiteral("b1"), 4).secondary, QStringLiteral("Submitted 1d ago"));
    // b3 does have an agent id; the dashes stand for the missing name.
    EXPECT_EQ(cell(QStringLiteral("b3"), 5).text, QStringLiteral("--"));

    chooseTab(BookingStatus::confirmed);
    ASSERT_EQ(listedIds(), (QStringList{"b4", "b6"}));
    // The number: E.164 when there is one, else as typed, with its note.
    EXPECT_EQ(cell(QStringLiteral("b4"), shown.numberColumn()).text, QStringLiteral("+12125550142"));
    EXPECT_EQ(cell(QStringLiteral("b6"), shown.numberColumn()).text, QStringLiteral("(212) 555-0142"));
    EXPECT_EQ(cell(QStringLiteral("b6"), shown.numberColumn()).secondary, QStringLiteral("Mobile"));
    // The prefix is fixed and "Never" takes the place of the elapsed time.
    EXPECT_EQ(cell(QStringLiteral("b6"), 4).secondary, QStringLiteral("Submitted Never"));
    // Delivery: each channel with its state.
    QStringList tips;
    // The cell may hold actions without a tool tip; they are passed over so that only the markers
    // that state a channel are compared.
    for (const CellAction& marker : cell(QStringLiteral("b4"), shown.deliveryColumn()).actions) {
        if (!marker.toolTip.isEmpty()) {
            tips.append(marker.toolTip);
        }
    }
    EXPECT_EQ(tips, (QStringList{"Email: Sent", "SMS: Failed"}));
    chooseTab(BookingStatus::pending);
    // With no e-mail or SMS state there are no markers at all, and the cell falls back to its
    // text.
    EXPECT_TRUE(cell(QStringLiteral("b1"), shown.deliveryColumn()).actions.isEmpty());
    EXPECT_EQ(cell(QStringLiteral("b1"), shown.deliveryColumn()).text, QStringLiteral("--"));
}

TEST_F(BookingScreenTest, TicksSelectAndTheTabDecidesTheMovesOffered) {
    openPipeline();
    tick(QStringLiteral("b1"));
    tick(QStringLiteral("b3"));
    EXPECT_EQ(selection(), (QSet<QString>{"b1", "b3"}));
    ASSERT_TRUE(pipeline->bulkBar()->isVisible());
    EXPECT_EQ(pipeline->bulkBar()->countText(), QStringLiteral("2 selected"));
    // Every stage is offered but the one the tab stands for: no "Move to Pending" here, and no
    // "Move to Rejected" on the rejected tab below.
    EXPECT_EQ(moveLabels(), (QStringList{"Move to Calling", "Move to Voice Mail", "Move to Hangup", "Move to Confirmed",
                                         "Move to Rejected"}));
    EXPECT_EQ(cell(QStringLiteral("b1"), 0).text, BookingTableDelegate::kTicked);
    // Two of the three rows are ticked; the box is checked only once all of them are, as seen
    // below.
    EXPECT_FALSE(table()->selectAll()->isChecked());

    // Ticking again unticks; select-all takes every listed row, and unticking it none.
    tick(QStringLiteral("b3"));
    EXPECT_EQ(selection(), (QSet<QString>{"b1"}));
    table()->selectAll()->click();
    settle();
    EXPECT_EQ(selection(), (QSet<QString>{"b1", "b2", "b3"}));
    EXPECT_TRUE(table()->selectAll()->isChecked());
    table()->selectAll()->click();
    settle();
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_TRUE(pipeline->bulkBar()->isHidden());

    // The search and the category keep the selection, even of rows no longer listed.
    tick(QStringLiteral("b2"));
    pipeline->filterBar()->search()->input()->setText(QStringLiteral("maria"));
    settle();
    EXPECT_EQ(container->read(pipeline::searchProvider), QStringLiteral("maria"));
    EXPECT_EQ(selection(), (QSet<QString>{"b2"}));
    // A tab empties it.
    chooseTab(BookingStatus::rejected);
    EXPECT_TRUE(selection().isEmpty());
    tick(QStringLiteral("b5"));
    EXPECT_EQ(moveLabels(), (QStringList{"Move to Pending", "Move to Calling", "Move to Voice Mail", "Move to Hangup",
                                         "Move to Confirmed"}));
    press(pipeline->bulkBar(), QStringLiteral("Clear"));
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(BookingScreenTest, ARowOpensTheBookingAndLeavesTheSelection) {
    openPipeline();
    tick(QStringLiteral("b2"));
    // Column 2 is the client. Only the tick column at 0 selects, so a click here must neither add
    // b1 to the selection nor drop b2 from it.
    clickRow(QStringLiteral("b1"), 2);
    auto* panel = openDialog<BookingDetailPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->booking().id, QStringLiteral("b1"));
    EXPECT_EQ(selection(), (QSet<QString>{"b2"}));
    panel->closeButton()->click();
    settle();
    EXPECT_EQ(openDialog<BookingDetailPanel>(), nullptr);
}

TEST_F(BookingScreenTest, ABulkMoveGoesInListOrderThenClearsAndReloads) {
    openPipeline();
    // Ticked in another order than listed. The selection is a set and keeps no order, so the
    // sequence of the moves has to come from the list.
    for (const char* id : {"b3", "b1", "b2"}) {
        tick(QString::fromLatin1(id));
    }
    const int reads = listReads();
    ASSERT_TRUE(press(pipeline->bulkBar(), QStringLiteral("Move to Confirmed")));
    // The selection is cleared only after a run that succeeded, so its emptying marks the end of
    // all three moves.
    ASSERT_TRUE(waitFor([this] { return selection().isEmpty(); }));
    const std::vector<Json> sentMoves = moves();
    ASSERT_EQ(sentMoves.size(), 3u);
    const char* order[] = {"b1", "b2", "b3"};
    for (std::size_t n = 0; n < 3; ++n) {
        // A move without a reason still sends the note, as an explicit null.
        EXPECT_EQ(sentMoves[n], (Json{{"p_booking_id", order[n]}, {"p_status", "confirmed"}, {"p_note", nullptr}}));
    }
    EXPECT_EQ(toastText(), QStringLiteral("3 booking(s) moved to Confirmed."));
    EXPECT_GT(listReads(), reads);
}

TEST_F(BookingScreenTest, AFailedBulkMoveKeepsTheSelection) {
    // Counted from 1: the second move sent is the one refused.
    refusedMove = 2;
    openPipeline();
    tick(QStringLiteral("b1"));
    tick(QStringLiteral("b2"));
    tick(QStringLiteral("b3"));
    ASSERT_TRUE(press(pipeline->bulkBar(), QStringLiteral("Move to Calling")));
    ASSERT_TRUE(waitFor([this] { return !toastText().isEmpty(); }));
    // The first moved, the second was refused, the third never sent.
    EXPECT_EQ(moves().size(), 2u);
    // Any other message will do; what matters is that success is not reported for all three.
    EXPECT_NE(toastText(), QStringLiteral("3 booking(s) moved to Calling."));
    // b1 stays selected too, although its move went through.
    EXPECT_EQ(selection(), (QSet<QString>{"b1", "b2", "b3"}));
}

TEST_F(BookingScreenTest, RejectingInBulkAsksForAReason) {
    openPipeline();
    tick(QStringLiteral("b1"));
    tick(QStringLiteral("b2"));
    // Cancel: nothing moves.
    ASSERT_TRUE(press(pipeline->bulkBar(), QStringLiteral("Move to Rejected")));
    auto* dialog = openDialog<ReasonDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Reject 2 booking(s)"));
    dialog->dismissButton()->click();
    settle();
    EXPECT_TRUE(moves().empty());

    // A blank reason keeps the dialog open and says so under the field; a reason goes trimmed with
    // every move.
    ASSERT_TRUE(press(pipeline->bulkBar(), QStringLiteral("Move to Rejected")));
    // Fetched again, because the first dialog has been dismissed and the old pointer must not be
    // used.
    dialog = openDialog<ReasonDialog>();
    ASSERT_NE(dialog, nullptr);
    // Asks whether the message would show whenever the dialog does, so the answer does not depend
    // on the dialog being on screen.
    EXPECT_FALSE(dialog->fieldError()->isVisibleTo(dialog));
    // Spaces and a line break alone count as blank.
    dialog->field()->setPlainText(QStringLiteral("   \n "));
    dialog->actionButton()->click();
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->fieldError()->message(), QStringLiteral("Reason is required"));
    EXPECT_TRUE(dialog->fieldError()->isVisibleTo(dialog));
    dialog->field()->setPlainText(QStringLiteral("  No such resort  "));
    // Editing the text takes the message away at once, before the button is pressed again.
    EXPECT_FALSE(dialog->fieldError()->isVisibleTo(dialog));
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return moves().size() == 2; }));
    // The second request is for b2, as the moves follow the list, and the note has lost the spaces
    // around it.
    EXPECT_EQ(moves()[1], (Json{{"p_booking_id", "b2"}, {"p_status", "rejected"}, {"p_note", "No such resort"}}));
}

TEST_F(BookingScreenTest, OneChangedRowRepaintsThatRowOnly) {
    openPipeline();
    ASSERT_TRUE(feed.has_value());
    // The feed's first count after it starts is a change too.
    int reads = listReads();
    // This first change is used up before the spies below are attached, so the reload it causes is
    // not counted among their signals.
    feed->add(0);
    ASSERT_TRUE(waitFor([&] { return listReads() > reads; }));
    settle();

    QTableView* view = table()->table()->view();
    view->selectionModel();
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    // Index 2 is b3. The row is changed before the feed announces it, because the reload that
    // follows must already find the new name.
    bookingRows[2]["name"] = "Ana Cruz-Lim";
    reads = listReads();
    feed->add(1);
    ASSERT_TRUE(waitFor([&] { return listReads() > reads; }));
    // The request goes out before its answer reaches the model, so the signal needs a wait of its
    // own. Settling afterwards lets a second, unwanted signal arrive before they are counted.
    ASSERT_TRUE(waitFor([&] { return !changed.isEmpty(); }));
    settle();
    ASSERT_EQ(changed.size(), 1);
    // The first two arguments of dataChanged are the top left and bottom right index. Both lie in
    // the row of b3, so the range covers that row alone.
    EXPECT_EQ(changed.first()[0].value<QModelIndex>().row(), rowOf(QStringLiteral("b3")));
    EXPECT_EQ(changed.first()[1].value<QModelIndex>().row(), rowOf(QStringLiteral("b3")));
    EXPECT_EQ(cell(QStringLiteral("b3"), 2).text, QStringLiteral("Ana Cruz-Lim"));
    // A reset, or a removal followed by an insertion, would also end with the new name listed.
    // Only the absence of these signals shows that the row was updated in place.
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(removed.isEmpty());

    // The same count again is no change.
    reads = listReads();
    feed->add(1);
    settle();
    EXPECT_EQ(listReads(), reads);
}

TEST_F(BookingScreenTest, LoadingFailedAndEmptyListsShowTheirStates) {
    // Replies now take one second on the test's own clock, so they stay pending until it is
    // advanced. That holds the loading page still long enough to be checked.
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(1);
    openPipeline();
    EXPECT_EQ(table()->table()->page(), DataTable::Page::loading);
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::rows; }));
    // A search keystroke keeps the rows up while it reloads.
    pipeline->filterBar()->search()->input()->setText(QStringLiteral("a"));
    settle();
    // The clock has not moved since the keystroke, so the answer to the new search is still
    // outstanding.
    EXPECT_EQ(table()->table()->page(), DataTable::Page::rows);
    clock.advance(std::chrono::seconds(2));
    settle();
    // Back to immediate answers, so that the rest of the test need not advance the clock.
    transport->latency = std::chrono::milliseconds(0);

    unreachable = {QStringLiteral("/bookings")};
    press(pipeline->header(), QStringLiteral("Refresh"));
    ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::error; }));
    EXPECT_TRUE(labelTexts(table()).contains(QStringLiteral("Something went wrong")));
    // The counts failed too: every tab reads 0.
    EXPECT_EQ(pipeline->tabs()->tab(BookingStatus::pending)->count(), 0);
    // Both changes come before "Try again": the retry has to reach the server and find no rows,
    // which gives the empty page and not the error page.
    unreachable.clear();
    bookingRows = Json::array();
    const int reads = listReads();
    ASSERT_TRUE(press(table(), QStringLiteral("Try again")));
    ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::empty; }));
    // One press causes exactly one read of the list.
    EXPECT_EQ(listReads(), reads + 1);

    // Pending has a message of its own and offers a new booking. Voice mail, filled by moving
    // bookings into it, offers no button, and its title carries the stage name in lower case.
    const struct {
        BookingStatus tab;
        QString title;
        QString message;
        bool offersNew;
    } empties[] = {
        {BookingStatus::pending, "Nothing pending", "New submissions land here.", true},
        {BookingStatus::voiceMail, "Nothing voice mail", "Move a booking into this stage and it will show up.", false},
    };
    for (const auto& e : empties) {
        chooseTab(e.tab);
        ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::empty; }));
        const QStringList texts = labelTexts(table());
        EXPECT_TRUE(texts.contains(e.title)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(e.message));
        // Looks inside the table only, because the header has a "New Booking" button on every tab.
        EXPECT_EQ(buttonTexts(table()).contains(QStringLiteral("New Booking")), e.offersNew);
    }
}

TEST_F(BookingScreenTest, FiltersAndBulkBarFollowTheWindowWidth) {
    // Each limit is checked on both sides: the filters stack below 700 and the bulk bar turns
    // compact below 800. From 700 to 799 the filters are side by side while the bar is still
    // compact.
    const struct {
        int width;
        bool stackedFilters;
        bool compactBulkBar;
    } cases[] = {{699, true, true}, {700, false, true}, {799, false, true}, {800, false, false}};
    openPipeline();
    // A selection brings up the bulk bar, so its layout is checked while it is in use.
    tick(QStringLiteral("b1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        resizeWindow(c.width, 800);
        EXPECT_EQ(pipeline->filterBar()->isStacked(), c.stackedFilters);
        EXPECT_EQ(pipeline->bulkBar()->isCompact(), c.compactBulkBar);
    }
}

TEST_F(BookingScreenTest, TheCategoryNarrowsListAndCountsAndIsKeptAcrossVisits) {
    categoryRows = Json::array({Json{{"id", "cat-resorts"}, {"name", "Resorts"}, {"color", "#0F766E"}, {"is_active", true},
                                     {"sort_order", 10}},
                                Json{{"id", "cat-cruise"}, {"name", "Cruises"}, {"color", "#B45309"}, {"is_active", false},
                                     {"sort_order", 0}}});
    openPipeline();
    AppDropdown* category = pipeline->filterBar()->category();
    // Entry 2 is Cruises, as the query below confirms, so an inactive category can still be
    // filtered by.
    choose(category, 2);
    ASSERT_TRUE(waitFor([this] { return lastListQuery().contains(QStringLiteral("category_id=eq.cat-cruise")); }));
    // The counts take the same filter, otherwise the tabs would count bookings that the list
    // leaves out.
    EXPECT_TRUE(lastQuery(QStringLiteral("/bookings"), "HEAD").contains(QStringLiteral("category_id=eq.cat-cruise")));
    pipeline->filterBar()->search()->input()->setText(QStringLiteral("ana"));
    settle();
    // Closing ends the screen but not the container, whose providers keep the search and the
    // category. The next screen has to fill its new widgets from them.
    closeScreen();
    openPipeline();
    EXPECT_EQ(pipeline->filterBar()->search()->text(), QStringLiteral("ana"));
    // The value of an entry is the category's id, not the name it shows.
    EXPECT_EQ(pipeline->filterBar()->category()->currentValue().toString(), QStringLiteral("cat-cruise"));
}

TEST_F(BookingScreenTest, NewBookingOpensTheFormOnTheChosenCategory) {
    // Sets the filter in its provider before the screen exists, so the test does not depend on the
    // dropdown or the order of its entries.
    container->notifier(pipeline::categoryFilterProvider).set(QStringLiteral("cat-resorts"));
    openPipeline();
    ASSERT_TRUE(press(pipeline->header(), QStringLiteral("New Booking")));
    auto* form = openDialog<BookingFormDialog>();
    ASSERT_NE(form, nullptr);
    // The form takes its category from the filter, so nothing has to be chosen in it first.
    EXPECT_EQ(form->categoryField()->chosen(), std::optional<QString>(QStringLiteral("cat-resorts")));
    form->cancelButton()->click();
    settle();
}

}  // namespace
