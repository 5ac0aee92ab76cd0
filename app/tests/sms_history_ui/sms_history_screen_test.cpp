/*
 * Drives the SMS history page against a scripted backend and checks both what the user sees and
 * what the page asks the server for. A test usually sets the backend's rows and replies, opens the
 * page, clicks or types as a user would, waits for the request or toast that follows, and then
 * compares. The backend applies the direction and status filters but merely records a search, so
 * filters are judged by the rows listed and searches by the query sent. Lists, filter and search
 * outlive a closed page, which several tests rely on. The last test calls the delegate's line
 * wrapping directly, without a page.
 */
#include "sms_history_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/sms/presentation/sms_history_detail_dialog.h"
#include "features/sms/presentation/sms_history_providers.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_history_table.h"
#include "features/sms/presentation/sms_history_table_delegate.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace zelmo;
using test::SmsRow;

namespace {

class SmsHistoryScreenTest : public test::SmsHistoryFixture {
protected:
    // Replaces what the backend lists, keeping the given order. A page that is already open shows
    // the new rows after its next read.
    void setRows(std::initializer_list<SmsRow> list) {
        rows = Json::array();
        for (const SmsRow& row : list) {
            rows.push_back(row.toJson());
        }
    }

    // Takes the ids from the row keys in the order of the model, so one comparison checks which
    // messages are listed and how they are ordered.
    QStringList listedIds() const {
        QStringList ids;
        for (int n = 0; n < model().rowCount(); ++n) {
            ids.append(model().row(n).key);
        }
        return ids;
    }

    // Gives back the dialog that the click opened. Callers close it before opening another, so
    // that the lookup cannot find the earlier one.
    SmsHistoryDetailDialog* openDetail(const QString& id) {
        clickRow(id);
        return detail();
    }
};

// The second row has no agent, which shows that a missing name is drawn as "--" and not left
// blank.
TEST_F(SmsHistoryScreenTest, AdminsSeeEveryonesHistoryWithTheAgentOthersTheirOwn) {
    setRows({SmsRow{.id = "m1"}, SmsRow{.id = "m2", .agent = std::nullopt}});
    const struct {
        AppRole role;
        QString title;
        QString subtitle;
        bool agentColumn;
    } cases[] = {
        {AppRole::superAdmin, "SMS History", "Every message sent and received", true},
        {AppRole::admin, "SMS History", "Every message sent and received", true},
        {AppRole::agent, "My Messages", "Messages you sent and received", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The role is set before the page opens, so the header and the columns are built for it
        // from the start.
        signIn(c.role);
        openPage();
        const QStringList texts = labelTexts(page->header());
        EXPECT_TRUE(texts.contains(c.title)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(c.subtitle));
        // Stops here on a mismatch, because cell 3 holds the agent just when that column is shown;
        // without it the checks below would read another column.
        ASSERT_EQ(page->table()->showsAgent(), c.agentColumn);
        if (c.agentColumn) {
            EXPECT_EQ(model().row(0).cells[3].text, QStringLiteral("Dana Demo"));
            EXPECT_EQ(model().row(1).cells[3].text, QStringLiteral("--"));
        }
        // No filter by user: the backend's rules decide.
        EXPECT_FALSE(lastListQuery().contains(QStringLiteral("user_id=")));
    }
    // Signing out happens with the last page still open: the page itself stays and hides its body.
    // isVisibleTo asks about the body relative to the page, whether or not the window is on
    // screen.
    signIn(std::nullopt);
    EXPECT_FALSE(page->body()->isVisibleTo(page));
}

TEST_F(SmsHistoryScreenTest, EachFilterNarrowsTheQuery) {
    // The inbound row is "delivered" as well, so a filter that mixed up direction and status would
    // list the wrong rows. The third filter covers two statuses, and there is a row for each.
    setRows({SmsRow{.id = "in", .direction = "inbound", .status = "delivered"},
             SmsRow{.id = "ok", .status = "delivered"},
             SmsRow{.id = "failed", .status = "delivery_failed", .error = QStringLiteral("Carrier rejected")},
             SmsRow{.id = "rejected", .status = "rejected"},
             SmsRow{.id = "later", .status = "scheduled", .scheduledFor = QStringLiteral("2026-03-06T09:00:00Z")}});
    openPage();
    EXPECT_EQ(listedIds(), (QStringList{"in", "ok", "failed", "rejected", "later"}));
    // The select is pinned in full, since a column dropped from it would leave a cell or detail
    // line without its value. The last entry embeds the profile through the named foreign key and
    // calls it "agent".
    const QString common = QStringLiteral(
        "select=id,thread_id,direction,from_number,to_number,body,media_urls,status,error_message,segments,cost,"
        "scheduled_for,sent_at,delivered_at,created_at,agent:profiles!sms_logs_user_id_fkey(full_name)");
    EXPECT_TRUE(lastListQuery().startsWith(common)) << lastListQuery().toStdString();
    // The id settles the order of messages created at the same moment, so the cut at 1000 rows
    // does not depend on chance.
    EXPECT_TRUE(lastListQuery().contains(QStringLiteral("order=created_at.desc.nullslast,id.desc.nullslast&limit=1000&offset=0")))
        << lastListQuery().toStdString();
    // The unfiltered choice comes last because the page opens on it. In this order each click
    // changes the filter and so causes a read to wait for.
    const struct {
        int index;
        QString filter;
        QStringList listed;
    } cases[] = {
        {1, "direction=eq.inbound", {"in"}},
        {2, "direction=eq.outbound", {"ok", "failed", "rejected", "later"}},
        {3, "status=in.(\"delivery_failed\",\"rejected\")", {"failed", "rejected"}},
        {4, "status=eq.scheduled", {"later"}},
        {0, "", {"in", "ok", "failed", "rejected", "later"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Counted before the click, so that reads from earlier passes cannot satisfy the wait.
        const int reads = listReads();
        page->filterSwitch()->part(c.index)->click();
        // A request is recorded before its reply is shown, so a higher count alone is not enough:
        // the table must also be back on its rows.
        ASSERT_TRUE(waitFor([&] { return listReads() > reads && page->table()->table()->page() == DataTable::Page::rows; }));
        settle();
        EXPECT_EQ(page->filterSwitch()->currentIndex(), c.index);
        const QString query = lastListQuery();
        // Both column names also stand in the select list, so the check looks for them with the
        // "=" that only a filter adds.
        if (c.filter.isEmpty()) {
            EXPECT_FALSE(query.contains(QStringLiteral("direction=")) || query.contains(QStringLiteral("status="))) << query.toStdString();
        } else {
            EXPECT_TRUE(query.contains(c.filter)) << query.toStdString();
        }
        // The backend keeps the order of the rows it was given, so the expected ids are written in
        // that order too.
        EXPECT_EQ(listedIds(), c.listed);
    }
}

TEST_F(SmsHistoryScreenTest, ASearchMatchesItsTextInBothNumbersAndTheBody) {
    openPage();
    // The third case is escaped twice, first for the pattern and then for the quotes. The typed
    // backslash becomes two and then four; the star gains one backslash, which quoting doubles; a
    // double quote gains the single one that quoting needs. In the first case the comma turns into
    // a space beside the one already typed, hence two spaces.
    const struct {
        QString typed;
        QString orFilter;  // as the backend receives it; empty for no search
    } cases[] = {
        // A comma becomes a space; nothing else changes.
        {"555, 0142", R"q((from_number.ilike."%555  0142%",to_number.ilike."%555  0142%",body.ilike."%555  0142%"))q"},
        // Wildcards stay wildcards.
        {"  50%_off ", R"q((from_number.ilike."%50%_off%",to_number.ilike."%50%_off%",body.ilike."%50%_off%"))q"},
        // Brackets, dots, quotes, backslashes and stars are searched as typed: quoted, and the last
        // two escaped for the pattern.
        {R"q((a.b) "q" \x*)q",
         R"q((from_number.ilike."%(a.b) \"q\" \\\\x\\*%",to_number.ilike."%(a.b) \"q\" \\\\x\\*%",)q"
         R"q(body.ilike."%(a.b) \"q\" \\\\x\\*%"))q"},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const int reads = listReads();
        page->searchField()->setText(c.typed);
        // The blank text also causes a read, because it follows a case that did search.
        ASSERT_TRUE(waitFor([&] { return listReads() > reads; }));
        settle();
        const QUrlQuery query(sent(QStringLiteral("/sms_logs"), "GET").back().url);
        // Decoding fully turns the percent signs of the pattern back into plain ones. An absent
        // item reads as an empty string, which is how the blank case shows that no "or" was sent.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("or"), QUrl::FullyDecoded), c.orFilter)
            << query.queryItemValue(QStringLiteral("or"), QUrl::FullyDecoded).toStdString();
    }
    // Every keystroke reads again, at once.
    const int reads = listReads();
    // Clearing the spaces left by the last case is one change and the three keys are three more,
    // which makes the four reads awaited below.
    page->searchField()->setText(QString());
    QTest::keyClicks(page->searchField()->input(), QStringLiteral("abc"));
    ASSERT_TRUE(waitFor([&] { return listReads() >= reads + 4; }));
    EXPECT_EQ(container->read(smsHistorySearchProvider), QStringLiteral("abc"));
}

TEST_F(SmsHistoryScreenTest, TheTilesCountTheListedMessagesAndShowTheTotalCost) {
    // Tile texts are joined with "|". In the second case the segments are 1 + 3 + 2 = 6, and two
    // of three delivered is 66.7, shown as 67%. A message that is just "sent" counts as neither
    // delivered nor failed, and with no messages the percentage is left out. The cost is the
    // backend's own total, not a sum over the rows, and it may arrive as a number or as a string.
    const struct {
        const char* name;
        std::vector<SmsRow> list;
        std::optional<Json> cost;
        QStringList tiles;
    } cases[] = {
        {"one of one segment",
         {SmsRow{.id = "a", .status = "sent"}},
         Json(1.2345),
         {"MESSAGES|1|1 segment billed", "DELIVERED|0|0%", "FAILED|0", "SMS COST USED|$1.23|All recorded messages"}},
        {"two of three delivered",
         {SmsRow{.id = "a"}, SmsRow{.id = "b", .segments = 3},
          SmsRow{.id = "c", .status = "rejected", .segments = 2}},
         Json("0.75"),
         {"MESSAGES|3|6 segments billed", "DELIVERED|2|67%", "FAILED|1", "SMS COST USED|$0.75|All recorded messages"}},
        {"none, cost unknown",
         {},
         std::nullopt,
         {"MESSAGES|0|0 segments billed", "DELIVERED|0", "FAILED|0", "SMS COST USED|--|All recorded messages"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rows = Json::array();
        for (const SmsRow& row : c.list) {
            rows.push_back(row.toJson());
        }
        cost = c.cost;
        // The container still holds the list of the previous pass, and opening the page again does
        // not reload it. The press on Refresh is what brings in this pass's rows and cost.
        openPage();
        // Refresh reads both again.
        ASSERT_TRUE(press(page->header(), QStringLiteral("Refresh")));
        // Waits for the complete set of texts, as the list and the cost are separate requests and
        // may arrive one after the other.
        ASSERT_TRUE(waitFor([&] { return page->summary() && statTexts(page->summary()) == c.tiles; }))
            << statTexts(page->summary()).join(u'/').toStdString();
    }
    // A failed reload keeps the list and its tiles.
    StatCardRow* const tiles = page->summary();
    listFails = true;
    ASSERT_TRUE(press(page->header(), QStringLiteral("Refresh")));
    settle();
    // The last case listed no messages, so the table has no rows to go back to; the check
    // therefore rules out the error page instead of expecting the rows page.
    EXPECT_NE(page->table()->table()->page(), DataTable::Page::error);
    // Compares the widget itself, not its texts: a row rebuilt with the same numbers would fail
    // here.
    EXPECT_EQ(page->summary(), tiles);
    EXPECT_TRUE(page->summary()->isVisibleTo(page));
}

TEST_F(SmsHistoryScreenTest, TheDetailShowsWhatIsKnownAndOffersWhatTheStateAllows) {
    // The first body is markup on purpose, to show that a message is never rendered as HTML. It
    // has 19 characters, the count expected in the Segments line, and its cost of 0.0158 rounds to
    // $0.02.
    setRows({SmsRow{.id = "done", .body = "<b>x</b><img src=x>", .segments = 1, .cost = 0.0158},
             SmsRow{.id = "in", .direction = "inbound", .status = "delivered", .cost = std::nullopt, .agent = std::nullopt},
             SmsRow{.id = "failed", .status = "delivery_failed", .error = QStringLiteral("Carrier rejected the number")},
             SmsRow{.id = "later", .status = "scheduled", .scheduledFor = QStringLiteral("2026-03-06T09:00:00Z")}});
    openPage();
    const struct {
        const char* id;
        QString title;
        QStringList actions;
    } cases[] = {
        {"done", "Delivered", {"Delete"}},
        {"in", "Delivered", {"Delete"}},
        {"failed", "Not delivered", {"Delete", "Retry"}},
        {"later", "Scheduled", {"Delete", "Cancel send"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SmsHistoryDetailDialog* dialog = openDetail(c.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        for (const QString& action : {QStringLiteral("Delete"), QStringLiteral("Cancel send"), QStringLiteral("Retry")}) {
            // Checks all three actions for each message, so an action offered in the wrong state
            // fails just as a missing one does.
            EXPECT_EQ(dialog->button(action) != nullptr, c.actions.contains(action)) << action.toStdString();
        }
        // Closes the dialog before the next pass; otherwise two details could be open and the
        // lookup might return the old one.
        dialog->button(QStringLiteral("Close"))->click();
        settle();
    }
    // Every line that has a value, and the body exactly as typed.
    SmsHistoryDetailDialog* dialog = openDetail(QStringLiteral("done"));
    ASSERT_NE(dialog, nullptr);
    const QStringList fields = dialog->fieldTexts();
    // The lines are read by index below, so the test must stop if their number is off.
    ASSERT_EQ(fields.size(), 7) << fields.join(u'/').toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("From|+12125550100"));
    EXPECT_EQ(fields[1], QStringLiteral("To|+12125550142"));
    EXPECT_EQ(fields[2], QStringLiteral("Segments|1  (19 chars)"));
    EXPECT_EQ(fields[3], QStringLiteral("Cost|$0.02"));
    // Only the beginning up to the day is compared, which leaves the time of day open.
    EXPECT_TRUE(fields[4].startsWith(QStringLiteral("Sent|Mar 5, ")));
    EXPECT_TRUE(fields[5].startsWith(QStringLiteral("Delivered|Mar 5, ")));
    EXPECT_EQ(fields[6], QStringLiteral("Agent|Dana Demo"));
    // The text alone proves little, since a label returns the same string when it renders it as
    // rich text. The format must be PlainText too, because QLabel's default guesses from the
    // content.
    bool bodyShownPlain = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        bodyShownPlain = bodyShownPlain || (label->text() == QStringLiteral("<b>x</b><img src=x>") &&
                                            label->textFormat() == Qt::PlainText);
    }
    EXPECT_TRUE(bodyShownPlain);
    dialog->button(QStringLiteral("Close"))->click();
    settle();
    // The failure text shows in the failed one's detail.
    dialog = openDetail(QStringLiteral("failed"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Carrier rejected the number")));
}

TEST_F(SmsHistoryScreenTest, TheDetailsActionsDeleteCancelAndRetry) {
    setRows({SmsRow{.id = "done"},
             SmsRow{.id = "failed", .status = "rejected", .from = "+12125550100", .to = "+12125550199"},
             SmsRow{.id = "later", .status = "scheduled", .scheduledFor = QStringLiteral("2026-03-06T09:00:00Z")}});
    openPage();

    // Delete asks first; "Cancel" leaves it be.
    openDetail(QStringLiteral("done"))->button(QStringLiteral("Delete"))->click();
    settle();
    auto* confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Delete message?"));
    EXPECT_TRUE(labelTexts(confirm).contains(
        QStringLiteral("This removes the message from SMS Center and SMS History. This action cannot be undone.")));
    // Dismissing must send nothing at all, so the check below looks for any DELETE, not for one
    // with this id.
    confirm->dismissButton()->click();
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/sms_logs"), "DELETE").empty());
    // Taken after the dismissed attempt, so the higher count awaited below belongs to the
    // confirmed delete.
    const int reads = listReads();
    const std::size_t threadReads = sent(QStringLiteral("/sms_threads"), "GET").size();
    openDetail(QStringLiteral("done"))->button(QStringLiteral("Delete"))->click();
    settle();
    openDialog<ConfirmDialog>()->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return toastText() == QStringLiteral("Message deleted."); }));
    EXPECT_TRUE(supabase::test::decodedQuery(sent(QStringLiteral("/sms_logs"), "DELETE").back()).contains(QStringLiteral("id=eq.done")));
    EXPECT_TRUE(waitFor([&] { return listReads() > reads; }));
    // The conversation list is told too, if anything shows it.
    EXPECT_GE(sent(QStringLiteral("/sms_threads"), "GET").size(), threadReads);

    // A scheduled message that went out meanwhile is not erased: the repository's text shows.
    deletesFindNothing = true;
    // Unlike Delete, this acts at once: no confirmation is pressed before the toast appears.
    openDetail(QStringLiteral("later"))->button(QStringLiteral("Cancel send"))->click();
    ASSERT_TRUE(waitFor([this] { return toastText().startsWith(QStringLiteral("That message")); }));
    EXPECT_EQ(toastText(), QStringLiteral("That message is no longer scheduled. It may have been sent already."));
    // The delete names the status as well as the id, so the server decides at the moment of
    // deletion. A message that has left "scheduled" since the list was read matches no row, and
    // that empty result leads to the toast above.
    const QString cancel = supabase::test::decodedQuery(sent(QStringLiteral("/sms_logs"), "DELETE").back());
    EXPECT_TRUE(cancel.contains(QStringLiteral("id=eq.later")) && cancel.contains(QStringLiteral("status=eq.scheduled")))
        << cancel.toStdString();

    // Retry sends the same text between the same numbers, and says how it went.
    const struct {
        Json reply;
        QString toast;
    } retries[] = {
        {Json{{"sent", 0}, {"blocked", 1}, {"scheduled", 0}}, "Still could not send."},
        {Json{{"sent", 1}, {"blocked", 0}, {"scheduled", 0}}, "Message resent."},
    };
    for (const auto& r : retries) {
        SCOPED_TRACE(r.toast.toStdString());
        sendReply = r.reply;
        const std::size_t sends = sent(QStringLiteral("/send-sms")).size();
        openDetail(QStringLiteral("failed"))->button(QStringLiteral("Retry"))->click();
        // Needs both the new request and its toast: the request is recorded before the reply
        // arrives, and the toast depends on the reply's counts.
        ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/send-sms")).size() > sends && toastText() == r.toast; }))
            << toastText().toStdString();
        const Json body = bodyOf(sent(QStringLiteral("/send-sms")).back());
        // The recipient differs from the default of SmsRow, so it can only have come from the
        // failed message.
        EXPECT_EQ(body["to"], "+12125550199");
        EXPECT_EQ(body["from_number"], "+12125550100");
        EXPECT_EQ(body["body"], "Hi Maria, see you at 2:30 PM tomorrow.");
    }
}

// The page goes while a delete is in flight: the list is read again all the same, and a delete that
// found nothing is told by the window.
TEST_F(SmsHistoryScreenTest, ADeleteOutlivesThePage) {
    const struct {
        const char* name;
        bool findsNothing;
    } cases[] = {{"deleted", false}, {"found nothing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deletesFindNothing = c.findsNothing;
        setRows({SmsRow{.id = "done"}});
        openPage();
        openDetail(QStringLiteral("done"))->button(QStringLiteral("Delete"))->click();
        settle();
        // Held from just before the confirmation, so the delete stays unanswered while the dialogs
        // and the page go away.
        holdRequests();
        openDialog<ConfirmDialog>()->actionButton()->click();
        // The delete must have left before the page closes, or the test would cover a request that
        // was never made.
        ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/sms_logs"), "DELETE").empty(); }));

        closeDialogs();
        closeScreen();
        // Counted with the page gone and the reply still held, so any further read is a result of
        // the delete.
        const int reads = listReads();
        releaseRequests();
        if (c.findsNothing) {
            EXPECT_TRUE(waitFor([this] {
                return toastText() == QStringLiteral("The message was not deleted. The database delete permission is not active yet.");
            })) << toastText().toStdString();
        } else {
            // With the page closed, something has to ask for the list again. An unchanged list
            // would be served without a request, so a new read shows that the delete made the held
            // one outdated.
            container->read(smsHistoryProvider);  // as the page opened next does
            EXPECT_TRUE(waitFor([&] { return listReads() > reads; })) << "the list was not read again";
        }
        // Toasts and recorded requests outlive the page. Left in place, the first pass's DELETE
        // would end the second pass's wait too early.
        for (ToastBar* toast : toasts()) {
            delete toast;
        }
        transport->requests.clear();
    }
}

TEST_F(SmsHistoryScreenTest, TheFilterAndTheSearchAreKeptAcrossVisits) {
    openPage();
    page->filterSwitch()->part(3)->click();
    page->searchField()->setText(QStringLiteral("0142"));
    settle();
    // Closing the screen destroys the page but not the container, which is where the filter, the
    // search and the loaded list are kept.
    closeScreen();
    const int reads = listReads();
    openPage();
    EXPECT_EQ(page->filterSwitch()->currentIndex(), 3);
    // The field shows the search the list is still narrowed by.
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("0142"));
    // Nothing changed, so nothing is read again.
    EXPECT_EQ(listReads(), reads);
}

// The width is measured in the font in use, about 30 letters "x", so the cases hold whatever font
// is installed. The long text has some 240 characters and the unbroken run 400, far more than two
// such lines can take; the run also has no space to break at.
TEST(SmsHistoryTableDelegateTest, AMessageShowsOnAtMostTwoLinesCutAtTheEnd) {
    const QFont font = QApplication::font();
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("x")) * 30;
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    const struct {
        const char* name;
        QString text;
        int lines;
        bool cut;
    } cases[] = {
        {"short", QStringLiteral("See you soon"), 1, false},
        {"line breaks read as spaces", QStringLiteral("See\nyou\r\nsoon"), 1, false},
        {"long", words + u' ' + words + u' ' + words, 2, true},
        {"one long run", QString(400, u'x'), 2, true},
        {"blank", QStringLiteral("  \n "), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = SmsHistoryTableDelegate::wrapped(c.text, font, width);
        ASSERT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        for (const QString& line : lines) {
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width) << line.toStdString();
        }
        // A blank text gives no lines, and last() must not be called on an empty list.
        if (c.lines > 0) {
            EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.cut);
        }
    }
    // Each line break character becomes a space of its own, so the pair "\r\n" leaves two spaces
    // before "soon".
    EXPECT_EQ(SmsHistoryTableDelegate::wrapped(QStringLiteral("See\nyou\r\nsoon"), font, width),
              QStringList{QStringLiteral("See you  soon")});
}

}  // namespace
