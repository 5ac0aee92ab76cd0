/*
 * Drives the SMS centre screen end to end and checks what the user sees as well as which requests
 * go out. A test sets the thread rows or canned replies first, opens the screen at a width or
 * location, then clicks, selects or pushes messages. It calls settle() before reading results that
 * depend on pending work. Widgets, the selected-thread provider and the list of sent requests are
 * then compared with the expected state. Requests add up within a test, so several checks take a
 * count beforehand and compare growth rather than totals.
 */
#include "sms_ui_fixture.h"

#include "features/auth/domain/app_role.h"
#include "features/sms/presentation/bubble_delegate.h"
#include "features/sms/presentation/conversation_pane.h"
#include "features/sms/presentation/list_states.h"
#include "features/sms/presentation/message_composer.h"
#include "features/sms/presentation/message_list_model.h"
#include "features/sms/presentation/message_search_page.h"
#include "features/sms/presentation/mobile_messages.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "features/sms/presentation/thread_list.h"
#include "features/sms/presentation/thread_list_model.h"
#include "shared/providers/mobile_navigation_provider.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace zelmo;

namespace {

class SmsCenterScreenTest : public test::SmsUiFixture {
protected:
    // The three rows cover the variants the tests rely on: t1 has a name and two unread messages,
    // t2 has no name, and t3 is opted out. Their order matters as well, because clickRow()
    // addresses conversations by position: row 0 is t1 and row 1 is t2. The rows are filled before
    // start() so that they are in place once the fixture runs.
    SmsCenterScreenTest() {
        threadRows = Json::array({threadRow("t1", "+14155552671", QStringLiteral("Ada Lovelace"), 2),
                                  threadRow("t2", "+14155550199", std::nullopt),
                                  threadRow("t3", "+14155550123", QStringLiteral("Blocked Bob"), 0, true)});
        start();
    }

    // Sets the provider directly, so a test can open a conversation without the list being
    // visible, as in the narrow layouts. Tests about the click itself use clickRow() instead.
    void select(const QString& id) {
        container->notifier(SmsCenterScreen::_selectedThreadProvider).set(id);
        settle();
    }

    // Clicks the row of a conversation in a list view.
    static void clickRow(QListView* view, int row) {
        // visualRect() is in viewport coordinates, which is why the click goes to the viewport and
        // not to the view. The row has to be within the visible area for the click to land on it.
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }

    // Null when no dialog exists, which tests use as the sign that none was opened. A dialog left
    // over from one table case would be found by the next, so each case has to close its own.
    NewMessageDialog* openDialog() const { return window->findChild<NewMessageDialog*>(); }

    bool navigationHidden() const { return container->read(mobileNavigationHiddenProvider); }
};

// The selection matters differently at each width. At 1000 the desktop page stays and only the
// pick card goes away; at 700 the conversation replaces the desktop page and gains a back arrow;
// at 500 it replaces the mobile page and also hides the navigation.
TEST_F(SmsCenterScreenTest, LayoutFollowsTheWindowWidthAndTheSelection) {
    const struct {
        int width;
        bool selected;
        const char* page;  // desktop, mobile or conversation
        bool pickCard;
        bool backArrow;
        bool navigationHidden;
    } cases[] = {
        {1000, false, "desktop", true, false, false}, {1000, true, "desktop", false, false, false},
        {700, false, "desktop", false, false, false}, {700, true, "conversation", false, true, false},
        {500, false, "mobile", false, false, false},  {500, true, "conversation", false, true, true},
    };
    for (const auto& c : cases) {
        // The container outlives the loop pass, so a selection made by the previous case would
        // otherwise carry over into an unselected one.
        container->notifier(SmsCenterScreen::_selectedThreadProvider).set(std::nullopt);
        auto* screen = openCentre(c.width);
        if (c.selected) {
            select(QStringLiteral("t2"));
        }
        const std::string label = std::to_string(c.width) + (c.selected ? " selected" : "");
        QWidget* expected = QString::fromLatin1(c.page) == "desktop"  ? screen->desktopPage()
                            : QString::fromLatin1(c.page) == "mobile" ? static_cast<QWidget*>(screen->mobileMessages())
                                                                      : screen->conversationPage();
        EXPECT_EQ(screen->currentPage(), expected) << label;
        EXPECT_EQ(screen->pickConversationCard()->isVisibleTo(screen), c.pickCard) << label;
        // With nothing selected there may be no conversation pane, so the pointer is tested before
        // its back button. A null back button means the layout shows no arrow.
        EXPECT_EQ(screen->conversation() && screen->conversation()->backButton(), c.backArrow) << label;
        EXPECT_EQ(navigationHidden(), c.navigationHidden) << label;
        if (c.backArrow) {
            screen->conversation()->backButton()->click();
            settle();
            EXPECT_NE(screen->currentPage(), screen->conversationPage()) << label << ": back returns to the list";
            EXPECT_FALSE(navigationHidden()) << label;
        }
    }
}

// The parameter arrives percent-encoded: %2B becomes the plus sign and %20 a space. A number with
// a conversation selects it, a number without one prefills the new message dialog as typed, and an
// empty value does neither.
TEST_F(SmsCenterScreenTest, ToParameterOpensTheConversationOrANewMessage) {
    const struct {
        const char* location;
        std::optional<QString> selected;
        std::optional<QString> dialogNumber;
    } cases[] = {
        {"/sms?to=%2B14155552671", QStringLiteral("t1"), std::nullopt},
        {"/sms?to=415%20555%200000", std::nullopt, QStringLiteral("415 555 0000")},
        {"/sms?to=", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        container->notifier(SmsCenterScreen::_selectedThreadProvider).set(std::nullopt);
        // The lookup finds a conversation only for the first number.
        threadRows = QString::fromLatin1(c.location).contains("2671")
                         ? Json::array({threadRow("t1", "+14155552671", "Ada", 2)})
                         : Json::array();
        // Taken before opening, because t1 has two unread messages here and selecting it must not
        // send a mark-read request until messages are shown.
        const size_t markedBefore = sent(QStringLiteral("/rpc/mark_thread_read")).size();
        openCentre(1280, QString::fromLatin1(c.location));
        EXPECT_EQ(container->read(SmsCenterScreen::_selectedThreadProvider), c.selected) << c.location;
        EXPECT_EQ(sent(QStringLiteral("/rpc/mark_thread_read")).size(), markedBefore)
            << "opening by number reads nothing";
        NewMessageDialog* dialog = openDialog();
        EXPECT_EQ(dialog != nullptr, c.dialogNumber.has_value()) << c.location;
        if (dialog) {
            EXPECT_EQ(dialog->toField()->text(), *c.dialogNumber);
            // Closes the dialog so that the last case, which expects none, doesn't find this one.
            dialog->cancelButton()->click();
            settle();
        }
    }
}

TEST_F(SmsCenterScreenTest, ASentNewMessageReloadsTheList) {
    const struct {
        bool send;
        bool reloads;
    } cases[] = {{true, true}, {false, false}};
    auto* screen = openCentre(1280);
    for (const auto& c : cases) {
        // A fresh baseline for each case: the first case's reload must not count as a reload for
        // the cancelled one.
        const size_t reads = sent(QStringLiteral("/sms_threads")).size();
        screen->newMessageButton()->click();
        settle();
        NewMessageDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->toField()->text(), "");
        if (c.send) {
            dialog->toField()->setText(QStringLiteral("+14155550100"));
            dialog->messageEdit()->setPlainText(QStringLiteral("Hi"));
            dialog->sendButton()->click();
        } else {
            dialog->cancelButton()->click();
        }
        settle();
        EXPECT_EQ(sent(QStringLiteral("/sms_threads")).size() > reads, c.reloads) << c.send;
    }
}

TEST_F(SmsCenterScreenTest, AnUnreadConversationOpensAtItsNewestAndIsReadThroughWhatWasShown) {
    auto* screen = openCentre(1280);
    const QString marks = QStringLiteral("/rpc/mark_thread_read");
    clickRow(screen->threadList()->view(), 1);  // t2, nothing unread
    EXPECT_EQ(container->read(SmsCenterScreen::_selectedThreadProvider), QStringLiteral("t2"));
    // Messages are now shown, yet no request follows, because t2 has no unread count to clear.
    pushMessages("t2", Json::array({messageRow("n1", "inbound", "Hi", "delivered", 5)}));
    EXPECT_TRUE(sent(marks).empty());

    clickRow(screen->threadList()->view(), 0);  // t1, two unread
    EXPECT_EQ(container->read(SmsCenterScreen::_selectedThreadProvider), QStringLiteral("t1"));
    EXPECT_TRUE(sent(marks).empty()) << "nothing is read before it is shown";

    // More messages than the view holds, newest first: the view opens at the newest one.
    Json rows = Json::array();
    // The last argument falls as the index rises, from 400 for m0 to 10 for m39, so a smaller
    // value means a newer message. The loop therefore builds the rows oldest first, and the
    // reverse below puts m39 in front.
    for (int i = 0; i < 40; ++i) {
        rows.push_back(messageRow(QStringLiteral("m%1").arg(i), i % 2 ? "outbound" : "inbound",
                                  QStringLiteral("Message %1 with enough words to wrap onto a second line of its bubble").arg(i),
                                  "delivered", 400 - i * 10));
    }
    std::reverse(rows.begin(), rows.end());
    const size_t reads = sent(QStringLiteral("/sms_threads")).size();
    pushMessages("t1", rows);
    settle();
    ConversationPane* pane = screen->conversation();
    QScrollBar* scroll = pane->messageView()->verticalScrollBar();
    // Proves that the messages overflow the view. Without it the next check would pass trivially,
    // with value and maximum both 0.
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    ASSERT_EQ(sent(marks).size(), 1u);
    // The request names the newest message shown, whatever its direction: m39 has an odd index and
    // is outbound. Naming a message instead of just the thread leaves later arrivals unread.
    EXPECT_EQ(bodyOf(sent(marks).front()), Json::parse(R"({"p_thread_id": "t1", "p_shown_through": "m39"})"));
    EXPECT_GT(sent(QStringLiteral("/sms_threads")).size(), reads) << "the list reads again";

    // Scrolled up, a message that comes in is not shown: the view stays and the badge keeps it until
    // the user scrolls down to it.
    scroll->setValue(0);
    // Row 0 is t1. The unread count has to reach the screen through a reload before the new
    // message comes in, so that there is something to mark once the user scrolls down.
    threadRows[0]["unread_count"] = 1;
    container->invalidate(SmsCenterScreen::_filteredThreadsProvider);
    settle();
    rows.insert(rows.begin(), messageRow(QStringLiteral("m40"), "inbound", QStringLiteral("Are you there?"), "delivered", 0));
    pushMessages("t1", rows);
    settle();
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(sent(marks).size(), 1u);
    // Reaching the bottom is the only thing that changes here, so the second request must come
    // from the scroll and not from the arrival of m40.
    scroll->setValue(scroll->maximum());
    settle();
    ASSERT_EQ(sent(marks).size(), 2u);
    EXPECT_EQ(bodyOf(sent(marks).back()), Json::parse(R"({"p_thread_id": "t1", "p_shown_through": "m40"})"));
}

TEST_F(SmsCenterScreenTest, OptedOutAndFilteredOutConversations) {
    auto* screen = openCentre(1280);
    select(QStringLiteral("t3"));
    ConversationPane* pane = screen->conversation();
    ASSERT_NE(pane, nullptr);
    pushMessages("t3", Json::array({messageRow("m1", "inbound", "STOP", "delivered", 5)}));
    EXPECT_TRUE(pane->optedOutPill()->isVisibleTo(pane));
    EXPECT_TRUE(pane->composer()->lockedPanel()->isVisibleTo(pane));
    EXPECT_FALSE(pane->composer()->textEdit()->isVisibleTo(pane));

    // A search that leaves the open conversation out keeps its messages but not its numbers.
    threadRows = Json::array({threadRow("t1", "+14155552671", QStringLiteral("Ada Lovelace"))});
    screen->threadList()->searchField()->setText(QStringLiteral("Ada"));
    settle();
    EXPECT_TRUE(lastQuery(QStringLiteral("/sms_threads")).contains("last_message_preview=ilike.*Ada*"));
    // Comparing pointers shows that the pane was kept and not rebuilt, which is what lets it hold
    // on to its message.
    EXPECT_EQ(screen->conversation(), pane);
    EXPECT_EQ(pane->titleLabel()->text(), "");
    EXPECT_FALSE(pane->subtitleLabel()->isVisibleTo(pane));
    EXPECT_FALSE(pane->composer()->lockedPanel()->isVisibleTo(pane)) << "not known to be opted out any more";
    EXPECT_EQ(pane->model()->rowCount(), 1);
    // The composer is unlocked again, so sending can be tried. With the thread row gone there is
    // no number to use, and the attempt has to end in a toast without any request.
    pane->composer()->textEdit()->setPlainText(QStringLiteral("Hello"));
    pane->composer()->sendButton()->click();
    settle();
    EXPECT_EQ(toastText(), "This conversation has no number to reply to.");
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(SmsCenterScreenTest, BubblesReadOldestFirstWithTheirStateSegmentsAndErrors) {
    auto* screen = openCentre(1280);
    select(QStringLiteral("t1"));
    ConversationPane* pane = screen->conversation();
    EXPECT_EQ(pane->titleLabel()->text(), "Ada Lovelace");
    EXPECT_EQ(pane->subtitleLabel()->text(), "(415) 555-2671  via  (212) 555-0111");
    // Pushed newest first, while the model lists them oldest first: m1 lands in row 0 and m3 in
    // row 2.
    pushMessages(
        "t1", Json::array({messageRow("m3", "outbound", "Three parts", "delivered", 10, 3),
                           messageRow("m2", "outbound", "No luck", "rejected", 15, 1, QStringLiteral("Invalid number")),
                           messageRow("m1", "inbound", "<b>x</b><img src=x>", "delivered", 20, 2)}));
    MessageListModel* model = pane->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->message(0).id, "m1") << "the oldest at the top";
    EXPECT_EQ(model->message(2).id, "m3") << "the newest next to the reply box";

    const QRect row(0, 0, 800, 200);
    // Row 0 is inbound and shows no segments although it has two, so the count is for outbound
    // messages. Row 1 was rejected and has one segment: it gets retry and error but no segment
    // count. Row 2 has three segments and shows them.
    const struct {
        int row;
        bool status;
        bool segments;
        bool retry;
        bool error;
    } cases[] = {{0, false, false, false, false}, {1, true, false, true, true}, {2, true, true, false, false}};
    for (const auto& c : cases) {
        // A null rectangle means that the part is left out of the bubble. The layout is computed
        // for a fixed 800 pixel row, independent of the window.
        const BubbleDelegate::Geometry g = pane->delegate()->layout(row, model->message(c.row));
        EXPECT_EQ(!g.status.isNull(), c.status) << c.row;
        EXPECT_EQ(!g.segments.isNull(), c.segments) << c.row;
        EXPECT_EQ(!g.retry.isNull(), c.retry) << c.row;
        EXPECT_EQ(!g.error.isNull(), c.error) << c.row;
        EXPECT_FALSE(g.remove.isNull());
        // The row's centre is at x 399. An outbound bubble must end beyond it, and these short
        // inbound texts must end at or before it.
        EXPECT_EQ(g.bubble.right() > row.center().x(), !model->message(c.row).isInbound()) << "outbound on the right";
        EXPECT_LE(g.bubble.width(), BubbleDelegate::kMaxBubbleWidth);
    }

    // An inbound body stays as typed when opened for selecting.
    QListView* view = pane->messageView();
    // Laid out again with the row's real rectangle, because the press below needs the text's
    // position in the viewport.
    const QRect first = pane->delegate()->layout(view->visualRect(model->index(0)), model->message(0)).text;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first.center());
    settle();
    auto* copy = view->viewport()->findChild<QLabel*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "<b>x</b><img src=x>");
    // Plain text keeps the tags as characters. QLabel's automatic format could take this body for
    // rich text and render it.
    EXPECT_EQ(copy->textFormat(), Qt::PlainText);
    EXPECT_TRUE(copy->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(SmsCenterScreenTest, DeleteAndRetryReportTheirOutcome) {
    auto* screen = openCentre(1280);
    select(QStringLiteral("t1"));
    ConversationPane* pane = screen->conversation();
    pushMessages("t1", Json::array({messageRow("m1", "outbound", "Hi", "delivery_failed", 5)}));

    // Both replies have status 200, so the status alone doesn't tell success. The returned rows
    // do: one row means deleted, an empty array means nothing was removed.
    const struct {
        std::pair<int, Json> reply;
        const char* toast;
    } deletes[] = {
        {{200, Json::array({Json{{"id", "m1"}}})}, "Message deleted."},
        {{200, Json::array()}, "The message was not deleted. The database delete permission is not active yet."},
    };
    for (const auto& c : deletes) {
        deleteReply = c.reply;
        pane->_delete(QStringLiteral("m1"));
        settle();
        auto* confirm = window->findChild<ConfirmDialog*>();
        ASSERT_NE(confirm, nullptr);
        confirm->actionButton()->click();
        settle();
        EXPECT_EQ(toastText(), c.toast);
    }
    EXPECT_EQ(sent(QStringLiteral("/sms_logs"), "DELETE").size(), 2u);

    // A resend can fail in two ways: a 200 with a sent count of 0 gives a fixed text, while an
    // error status shows the message from the reply.
    const struct {
        std::pair<int, Json> reply;
        const char* toast;
    } retries[] = {
        {{200, Json{{"sent", 1}}}, "Message resent."},
        {{200, Json{{"sent", 0}}}, "Still could not send. Check the number."},
        {{500, Json{{"error", "Provider down"}}}, "Provider down"},
    };
    for (const auto& c : retries) {
        sendReply = c.reply;
        pane->_retry(QStringLiteral("m1"));
        settle();
        EXPECT_EQ(toastText(), c.toast);
    }
    // The retry takes the body from the stored message and both numbers from the conversation.
    EXPECT_EQ(sentMessages().back(),
              Json::parse(R"({"to": "+14155552671", "from_number": "+12125550111", "body": "Hi"})"));
}

TEST_F(SmsCenterScreenTest, ListStatesAndThePhoneSearch) {
    // Set before the screen opens, so that the list's read fails and the error state appears.
    unreachable = {QStringLiteral("/sms_threads")};
    auto* screen = openCentre(1280);
    ASSERT_NE(screen->threadList()->states()->error(), nullptr);
    EXPECT_EQ(screen->threadList()->states()->currentWidget(),
              static_cast<QWidget*>(screen->threadList()->states()->error()));
    unreachable.clear();
    threadRows = Json::array();
    // Changing the rows alone does nothing on screen; the invalidation makes the list read again
    // and move from error to empty.
    container->invalidate(SmsCenterScreen::_filteredThreadsProvider);
    settle();
    EXPECT_EQ(screen->threadList()->states()->currentWidget(), screen->threadList()->states()->empty());

    threadRows = Json::array({threadRow("t1", "+14155552671", QStringLiteral("Ada Lovelace")),
                              threadRow("t2", "+14155550199", std::nullopt)});
    container->invalidate(SmsCenterScreen::_filteredThreadsProvider);
    resizeWindow(500);
    settle();
    screen->mobileMessages()->searchButton()->click();
    settle();
    MessageSearchPage* search = screen->searchPage();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->model()->rowCount(), 2);
    // Matching ignores case and surrounding spaces, so this finds Ada Lovelace. The row count is
    // read without settling, so the filter has to apply at once.
    search->queryField()->setText(QStringLiteral("  ADA "));
    EXPECT_EQ(search->model()->rowCount(), 1);
    search->queryField()->setText(QStringLiteral("0199"));
    ASSERT_EQ(search->model()->rowCount(), 1);
    // Row 0 of the filtered list is t2, found by its number since it has no name. Unfiltered, row
    // 0 would be t1, so this also checks that the click maps to the filtered rows.
    clickRow(search->view(), 0);
    EXPECT_EQ(container->read(SmsCenterScreen::_selectedThreadProvider), QStringLiteral("t2"));
    EXPECT_TRUE(search->isVisible()) << "the search stays until Back";
    search->backButton()->click();
    settle();
    EXPECT_EQ(screen->currentPage(), screen->conversationPage());
}

TEST_F(SmsCenterScreenTest, ANewMessageJoinsALongConversationWithoutRebuildingIt) {
    auto* screen = openCentre(1280);
    select(QStringLiteral("t1"));
    ConversationPane* pane = screen->conversation();
    Json rows = Json::array();
    // Counts down, so the rows are already newest first: m5000 has the value 1000 and m1 has 5999.
    // In the model m5000 becomes row 4999.
    for (int n = 5000; n >= 1; --n) {
        rows.push_back(messageRow(QStringLiteral("m%1").arg(n), n % 3 ? "outbound" : "inbound",
                                  QStringLiteral("Message %1 about the appointment on Friday").arg(n), "delivered",
                                  6000 - n));
    }
    pushMessages("t1", rows);
    QListView* view = pane->messageView();
    EXPECT_EQ(view->indexAt(view->viewport()->rect().bottomLeft() + QPoint(20, -30)).row(), 4999)
        << "opens at the newest";

    // The spies and the layout count start after the first load, so that they record only what the
    // one extra message causes.
    QSignalSpy inserted(pane->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(pane->model(), &QAbstractItemModel::modelReset);
    const int layoutsBefore = pane->delegate()->layoutsMade();
    rows.insert(rows.begin(), messageRow("m5001", "inbound", "Running late", "delivered", 0));
    pushMessages("t1", rows);
    ASSERT_EQ(inserted.size(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Both are 5000: a single
    // row appended after 0 to 4999.
    EXPECT_EQ(inserted.front().at(1).toInt(), 5000);
    EXPECT_EQ(inserted.front().at(2).toInt(), 5000);
    EXPECT_TRUE(reset.isEmpty());
    // Row heights of the 5000 older messages have to come from earlier layouts; measuring them
    // again on each arrival would make long conversations slow.
    EXPECT_LE(pane->delegate()->layoutsMade() - layoutsBefore, 1) << "only the new message is laid out";
    EXPECT_EQ(view->indexAt(view->viewport()->rect().bottomLeft() + QPoint(20, -30)).row(), 5000)
        << "follows the newest";
}

}  // namespace
