/*
 * Checks the call history page on two sides: what the table, filters and totals show, and what the
 * requests behind them ask for. The fixture seeds two calls, and a test adds rows, users or
 * failures before it opens the page. The filter choices live in the container's providers rather
 * than in the page, so they outlast it and a test can set them directly. The list comes from
 * `/call_logs` and the totals from a separate summary call, so either can change or fail without
 * the other.
 */
#include "calls_ui_fixture.h"

#include "features/ai_assistant/presentation/conversation_ai_dialog.h"
#include "features/calls/presentation/call_history_filter_bar.h"
#include "features/calls/presentation/call_history_providers.h"
#include "features/calls/presentation/call_history_screen.h"
#include "features/calls/presentation/call_history_table.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/shell/indeterminate_bar.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

using namespace zelmo;
using test::CallRow;

namespace {

// Seeds an answered call "c1" with contact, agent, disposition and recording, and an unanswered
// "c2" that is marked as recorded but has no recording id. A derived class can pass another
// address to open the page with. The accessors read the page now shown, so they need it open.
class CallHistoryTest : public test::CallsUiFixture {
protected:
    explicit CallHistoryTest(const QString& location = QStringLiteral("/call-history")) : CallsUiFixture(location) {
        const QDateTime start = clock.now().addSecs(-3600);
        historyRows = Json::array({
            CallRow{.id = QStringLiteral("c1"), .direction = QStringLiteral("inbound"), .startedAt = start,
                    .answeredAt = start.addSecs(4), .durationSeconds = 95, .talkTimeSeconds = 91,
                    .contactName = QStringLiteral("Ada Lovelace"), .agentName = QStringLiteral("Ben Agent"),
                    .disposition = QStringLiteral("Interested"), .bookingReference = QStringLiteral("BK-1001"),
                    .recordingId = QStringLiteral("r1")}
                .toJson(),
            CallRow{.id = QStringLiteral("c2"), .status = QStringLiteral("no_answer"), .startedAt = start.addSecs(-60),
                    .bookingReference = QStringLiteral("BK-2002"), .isRecorded = true}
                .toJson(),
        });
    }

    CallHistoryScreen* openHistory(int width = 1280) { return open<CallHistoryScreen>(width); }
    // Unchecked cast: valid only while the history page is the screen shown.
    CallHistoryScreen* history() const { return static_cast<CallHistoryScreen*>(shownScreen()); }
    // The reference belongs to the open page, so it must not be kept across `closeScreen`.
    const DataTableModel& model() const { return *history()->table()->table()->model(); }

    // Read from the model on each call, because the columns depend on the role and on the chosen
    // view.
    QStringList headings() const {
        QStringList titles;
        for (const DataColumn& column : model().columns()) {
            titles.append(column.title);
        }
        return titles;
    }
    QString title() const { return labelTexts(history()->header()).value(0); }
    // The filters the latest history request sent.
    QString query() const { return lastQuery(QStringLiteral("/call_logs")); }
    // Counts the list requests before and after the change, so when it returns true, `query()`
    // gives the filters of a request the change caused. It returns false if no new request shows
    // up within the wait.
    bool reloads(const std::function<void()>& change) {
        const std::size_t before = sent(QStringLiteral("/call_logs")).size();
        change();
        return waitFor([&] { return sent(QStringLiteral("/call_logs")).size() > before; });
    }
};

TEST_F(CallHistoryTest, WhatEachRoleSees) {
    const struct {
        AppRole role;
        const char* title;
        bool everybody;
    } cases[] = {
        {AppRole::superAdmin, "All Calls", true},
        {AppRole::admin, "My Calls", false},
        {AppRole::agent, "My Calls", false},
        {AppRole::member, "My Calls", false},
    };
    // Signs in as each role in turn within one container and opens the page again each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.wire().toStdString());
        signIn(c.role);
        openHistory();
        ASSERT_TRUE(waitFor([&] { return model().rowCount() == 2; }));
        EXPECT_EQ(title(), QString::fromLatin1(c.title));
        EXPECT_EQ(headings().contains(QStringLiteral("Agent")), c.everybody);
        EXPECT_EQ(history()->viewSwitch() != nullptr, c.everybody);
        EXPECT_EQ(history()->filterBar()->agent() != nullptr, c.everybody);
        // Without the view of everybody's calls, the request itself must be limited to the user's
        // own id; it is not enough that the page hides other rows.
        EXPECT_EQ(query().contains(QStringLiteral("user_id=eq.") + kOwnId), !c.everybody) << query().toStdString();
    }
    // Signs out with the page still open, so the page has to hide its content by itself.
    signIn(std::nullopt);
    EXPECT_FALSE(history()->body()->isVisible()) << "nobody signed in: nothing at all";
}

TEST_F(CallHistoryTest, SuperAdminsChosenAgentWaitsInHisOwnView) {
    // Set before the page opens, because the agent list is filled from these users.
    users = {profile(kOtherAgentId, QStringLiteral("Zed Agent"), AppRole::agent)};
    openHistory();
    // The agent dropdown does not exist until the users have loaded.
    ASSERT_TRUE(waitFor([&] { return history()->filterBar()->agent() != nullptr; }));
    AppDropdown* agents = history()->filterBar()->agent();
    // One entry for all agents plus the single user set above.
    ASSERT_EQ(agents->combo()->count(), 2);
    EXPECT_EQ(agents->combo()->itemText(0), QStringLiteral("All agents"));
    ASSERT_TRUE(reloads([&] {
        agents->combo()->setCurrentIndex(1);
        // Qt emits `activated` only when a user picks an entry, not when code sets the index, so
        // the test emits it by hand.
        emit agents->combo()->activated(1);
    }));
    EXPECT_TRUE(query().contains(QStringLiteral("user_id=eq.") + kOtherAgentId));

    // Part 1 is the view of one's own calls and part 0 that of all calls. Switching removes the
    // agent dropdown, so `agents` is not used from here on.
    ASSERT_TRUE(reloads([&] { history()->viewSwitch()->part(1)->click(); }));
    EXPECT_EQ(title(), QStringLiteral("My Calls"));
    EXPECT_TRUE(query().contains(QStringLiteral("user_id=eq.") + kOwnId));
    EXPECT_EQ(history()->filterBar()->agent(), nullptr);
    EXPECT_FALSE(headings().contains(QStringLiteral("Agent")));

    ASSERT_TRUE(reloads([&] { history()->viewSwitch()->part(0)->click(); }));
    EXPECT_TRUE(query().contains(QStringLiteral("user_id=eq.") + kOtherAgentId)) << "the stored agent applies again";
}

TEST_F(CallHistoryTest, FiltersOutliveThePageAndClearLeavesSearch) {
    openHistory();
    CallHistoryFilterBar* bar = history()->filterBar();
    bar->search()->input()->setText(QStringLiteral("555"));
    // Entry 0 stands for no filter, so 1 is the first real direction, Inbound.
    choose(bar->direction(), 1);
    choose(bar->status(), 3);  // the third status: On call
    // Set through the provider, without going through the date picker.
    container->notifier(historyDateRangeProvider).set(DateRange{QDate(2026, 3, 2), QDate(2026, 3, 2)});
    // The date range is set last, so a request that carries it should hold the other filters as
    // well.
    ASSERT_TRUE(waitFor([&] { return query().contains(QStringLiteral("started_at=lte")); }));
    const QString filters = query();
    EXPECT_TRUE(filters.contains(QStringLiteral("direction=eq.inbound"))) << filters.toStdString();
    EXPECT_TRUE(filters.contains(QStringLiteral("status=eq.answered"))) << filters.toStdString();
    EXPECT_TRUE(filters.contains(QStringLiteral("555"))) << filters.toStdString();
    // One day runs from local midnight to its last millisecond.
    const QString from = QDateTime(QDate(2026, 3, 2), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);
    const QString to = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 999)).toUTC().toString(Qt::ISODateWithMs);
    EXPECT_TRUE(filters.contains(from)) << filters.toStdString();
    EXPECT_TRUE(filters.contains(to)) << filters.toStdString();

    closeScreen();
    openHistory();
    // The old filter bar went away with the closed page, so the pointer has to be fetched again.
    bar = history()->filterBar();
    EXPECT_EQ(bar->search()->text(), QStringLiteral("555"));
    EXPECT_EQ(bar->direction()->combo()->currentText(), QStringLiteral("Inbound"));
    EXPECT_EQ(bar->status()->combo()->currentText(), QStringLiteral("On call"));
    EXPECT_EQ(bar->dates()->text(), QStringLiteral("Mar 2, 2026 \u2013 Mar 2, 2026"));

    // Moves to the user's own calls first, so the last check can show that clearing does not
    // switch back to all calls.
    history()->viewSwitch()->part(1)->click();
    bar->clear()->click();
    settle();
    EXPECT_EQ(bar->direction()->combo()->currentText(), QStringLiteral("All directions"));
    EXPECT_EQ(bar->status()->combo()->currentText(), QStringLiteral("All statuses"));
    EXPECT_EQ(bar->dates()->text(), QStringLiteral("All dates"));
    EXPECT_EQ(bar->search()->text(), QStringLiteral("555"));
    EXPECT_FALSE(container->read(historyShowAllCallsProvider)) << "the all/my choice stays";
}

TEST_F(CallHistoryTest, RowsShowWhatTheCallCarries) {
    const QDateTime start = clock.now().addSecs(-30);
    // Answered and not yet ended, so its duration is counted from the start up to now: 30 seconds.
    historyRows.push_back(CallRow{.id = QStringLiteral("live"), .status = QStringLiteral("answered"), .startedAt = start}.toJson());
    historyRows.push_back(CallRow{.id = QStringLiteral("bare"), .startedAt = start}.toJson());
    // Rang for two seconds, talked for 17 and a half: the softphone showed a talk time of 00:17.
    historyRows.push_back(CallRow{.id = QStringLiteral("talked"), .startedAt = start.addSecs(-60),
                                  .answeredAt = start.addSecs(-58), .endedAt = start.addMSecs(-40500),
                                  .durationSeconds = 19, .talkTimeSeconds = 17}
                              .toJson());
    openHistory();
    // The two seeded calls and the three added above.
    ASSERT_TRUE(waitFor([&] { return model().rowCount() == 5; }));
    const QStringList titles = headings();
    // Finds a cell by row key and column heading, so the order of rows and columns does not
    // matter. Both must exist, as `at` does not accept an index of -1.
    const auto cell = [&](const QString& key, const QString& column) {
        return model().row(model().rowOf(key)).cells.at(titles.indexOf(column));
    };
    EXPECT_EQ(cell("c1", "Contact").text, QStringLiteral("Ada Lovelace"));
    // Disposition and booking reference are joined by a dash; "c2" has only the reference and must
    // show no dash.
    EXPECT_EQ(cell("c1", "Contact").secondary, QStringLiteral("Interested  -  BK-1001"));
    EXPECT_EQ(cell("c2", "Contact").text, QStringLiteral("+12125550101")) << "no contact: the number";
    EXPECT_EQ(cell("c2", "Contact").secondary, QStringLiteral("BK-2002")) << "only the reference";
    EXPECT_EQ(cell("c1", "Agent").text, QStringLiteral("Ben Agent"));
    EXPECT_EQ(cell("c2", "Agent").text, QStringLiteral("--"));
    // 95 seconds is the full duration, not the 91 seconds of talk.
    EXPECT_EQ(cell("c1", "Duration").text, QStringLiteral("01:35"));
    EXPECT_EQ(cell("bare", "Duration").text, QStringLiteral("--")) << "ended without duration or end time";
    EXPECT_EQ(cell("live", "Duration").text, QStringLiteral("00:30"));
    // The call ran 19.5 seconds, 2 of ringing and 17.5 of talk. The row carries whole seconds, 19
    // and 17, and the cell shows those without rounding up.
    EXPECT_EQ(cell("talked", "Duration").text, QStringLiteral("00:19")) << "the call's length counts its ringing";
    EXPECT_EQ(cell("talked", "Duration").secondary, QStringLiteral("talk 00:17"));
    EXPECT_EQ(cell("c2", "Duration").secondary, QString()) << "never answered";
    EXPECT_EQ(cell("c2", "Outcome").text, QStringLiteral("No answer"));

    // "c1" has a recording id and so gets a play button. "c2" is only marked as recorded and gets
    // a single mark with an empty id, and "bare" gets nothing.
    const QList<CellAction> recorded = cell("c1", "AI / Audio").actions;
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].toolTip, QStringLiteral("Zelmo AI Assistant"));
    EXPECT_EQ(recorded[1].toolTip, QStringLiteral("Play recording"));
    const QList<CellAction> waiting = cell("c2", "AI / Audio").actions;
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting[0].id.isEmpty()) << "a mark, not a button";
    EXPECT_EQ(waiting[0].toolTip, QStringLiteral("Recorded, but the file has not arrived yet"));
    EXPECT_TRUE(cell("bare", "AI / Audio").actions.isEmpty());

    // A live call's duration grows with each load.
    clock.advance(std::chrono::seconds(20));
    // From here replies take 10 milliseconds of test clock time, so the reload ends only after the
    // second advance. The live call is then 30 + 20 seconds and 10 milliseconds old, shown as
    // 00:50.
    transport->clock = &clock;
    transport->latency = std::chrono::milliseconds(10);
    container->invalidate(callHistoryProvider);
    clock.advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(waitFor([&] { return cell("live", "Duration").text == QStringLiteral("00:50"); }));
}

TEST_F(CallHistoryTest, TotalsAreTheServersFiguresForTheFiltersAndSayWhatTheyCover) {
    // Two rows listed, the figures of all 1,941 calls.
    historyTotals = Json{{"total", 1941}, {"inbound", 700}, {"outbound", 1241}, {"talk_seconds", 62471}};
    openHistory();
    ASSERT_TRUE(waitFor([&] { return model().rowCount() == 2; }));
    const QStringList loaded{QStringLiteral("TOTAL CALLS|1941|All dates"), QStringLiteral("INBOUND|700|All dates"),
                             QStringLiteral("OUTBOUND|1241|All dates"), QStringLiteral("TALK TIME|17:21:11|All dates")};
    ASSERT_TRUE(waitFor([&] { return statTexts(history()->totals()) == loaded; }))
        << statTexts(history()->totals()).join(u',').toStdString();
    const QString sentBody = QString::fromUtf8(sent(QStringLiteral("/rpc/call_history_summary")).back().body);
    // With no search text the summary gets null, not an empty string.
    EXPECT_TRUE(sentBody.contains(QStringLiteral("\"p_search\":null"))) << sentBody.toStdString();

    functionReplies[QStringLiteral("/rpc/call_history_summary")] =
        supabase::test::jsonReply(500, Json{{"message", "boom"}, {"code", "XX000"}});
    container->invalidate(callHistoryTotalsProvider);
    // Settles instead of waiting for a condition: the expected figures are already on screen, so a
    // wait would succeed before the failed reply arrived.
    settle();
    EXPECT_EQ(statTexts(history()->totals()), loaded) << "a failed reload leaves the figures";

    // Drops the forced error, so the summary is answered from `historyTotals` again.
    functionReplies.clear();
    historyTotals = Json{{"total", 3}, {"inbound", 0}, {"outbound", 3}, {"talk_seconds", 0}};
    container->notifier(historyDirectionProvider).set(QStringLiteral("outbound"));
    // The outer spaces are trimmed and the comma becomes a space, so the summary must receive "212
    // 555".
    container->notifier(historySearchProvider).set(QStringLiteral(" 212,555 "));
    ASSERT_TRUE(waitFor([&] { return statTexts(history()->totals()).value(0) == "TOTAL CALLS|3|All dates, filtered"; }))
        << statTexts(history()->totals()).join(u',').toStdString();
    // Takes the latest request, since each of the two filter changes may have sent one.
    const QString narrowed = QString::fromUtf8(sent(QStringLiteral("/rpc/call_history_summary")).back().body);
    EXPECT_TRUE(narrowed.contains(QStringLiteral("\"p_direction\":\"outbound\""))) << narrowed.toStdString();
    EXPECT_TRUE(narrowed.contains(QStringLiteral("\"p_search\":\"212 555\""))) << "the list's search text";
}

TEST_F(CallHistoryTest, UsersThatFailToLoadLeaveTheAgentPlaceEmpty) {
    usersFail = true;
    openHistory();
    // A missing dropdown is also what the page shows while users load, so the check means
    // something only once the failure has come in.
    settle();
    EXPECT_EQ(history()->filterBar()->agent(), nullptr);
    // The loading bar must go too, or the place would look busy for good.
    EXPECT_TRUE(history()->filterBar()->findChildren<IndeterminateBar*>().isEmpty());
    EXPECT_TRUE(waitFor([&] { return model().rowCount() == 2; })) << "the rest of the page works";
}

TEST_F(CallHistoryTest, NumberAndButtonsOpenTheirMenuAndDialogs) {
    openHistory();
    ASSERT_TRUE(waitFor([&] { return model().rowCount() == 2; }));
    QTableView* view = history()->table()->table()->view();
    auto* delegate = static_cast<DataTableDelegate*>(view->itemDelegate());
    // Looked up by heading, so the test survives a change in column order.
    const int numberColumn = headings().indexOf(QStringLiteral("Number"));
    const QModelIndex number = model().index(model().rowOf(QStringLiteral("c1")), numberColumn);
    // Clicks go to the viewport, because `visualRect` gives its rectangle in viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(number).center() - QPoint(30, 0));
    settle();
    QMenu* menu = history()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Separators are actions as well, but carry no entry to compare.
        if (!action->isSeparator()) {
            items.append(action->text());
        }
    }
    EXPECT_EQ(items, (QStringList{"Call", "SMS", "History", "Copy number"}));
    // Closed so that no popup is open when the next cell is clicked.
    menu->close();

    const QModelIndex actions = model().index(model().rowOf(QStringLiteral("c1")), headings().indexOf(QStringLiteral("AI / Audio")));
    // The icons are drawn by the delegate and are not widgets, so the delegate has to say where
    // they are. Action 0 of "c1" is the AI assistant, before the play button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->actionRect(view->visualRect(actions), actions, 0).center());
    ASSERT_TRUE(waitFor([&] { return window->findChild<ConversationAiDialog*>() != nullptr; }));
    ConversationAiDialog* dialog = window->findChild<ConversationAiDialog*>();
    EXPECT_TRUE(dialog->isVisible());
    // Closes the dialog before the test ends, so it does not stay open while the fixture is taken
    // down.
    dialog->reject();
    settle();
}

// Opens the page with a number in its address. The plus sign is written as %2B because a bare plus
// in a query may be read as a space.
class NumberFromAddressTest : public CallHistoryTest {
protected:
    NumberFromAddressTest() : CallHistoryTest(QStringLiteral("/call-history?number=%2B12125550101")) {}
};

TEST_F(NumberFromAddressTest, FillsTheNumberSearch) {
    openHistory();
    // Checked without waiting: the search field must be filled by the time the page has opened.
    EXPECT_EQ(history()->filterBar()->search()->text(), QStringLiteral("+12125550101"));
    ASSERT_TRUE(waitFor([&] { return !query().isEmpty(); }));
    // Looks for the digits only, so the check does not depend on how the plus sign is encoded in
    // the request.
    EXPECT_TRUE(query().contains(QStringLiteral("12125550101"))) << query().toStdString();
}

}  // namespace
