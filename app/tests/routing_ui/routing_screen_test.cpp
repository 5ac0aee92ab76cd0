/*
 * Opens the routing screen on rows held by the fixture and checks what its three tabs show, which
 * dialogs they open and which requests follow. A test sets the rows first and then opens the
 * screen; rows changed later show only after a refresh, a retry or an invalidated provider. The
 * container outlives a screen, and so does the record of requests, so tests that open several
 * screens invalidate what was cached and count from a number taken beforehand. The first test
 * needs no screen and checks the texts on a number's card.
 */
#include "routing_ui_fixture.h"

#include "features/routing/application/routing_providers.h"
#include "core/notifications/toast_bar.h"
#include "features/routing/presentation/number_routing_dialog.h"
#include "features/routing/presentation/ring_group_dialog.h"
#include "features/routing/presentation/routing_screen.h"
#include "features/routing/presentation/widgets/holiday_name_dialog.h"
#include "features/routing/presentation/widgets/holiday_row.h"
#include "features/routing/presentation/widgets/holidays_tab.h"
#include "features/routing/presentation/widgets/number_card.h"
#include "features/routing/presentation/widgets/number_card_list.h"
#include "features/routing/presentation/widgets/number_card_model.h"
#include "features/routing/presentation/widgets/numbers_tab.h"
#include "features/routing/presentation/widgets/ring_group_card.h"
#include "features/routing/presentation/widgets/ring_groups_tab.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_tab_bar.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/kit_calendar.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <functional>

using namespace zelmo;

namespace {

class RoutingScreenTest : public test::RoutingUiFixture {};

NumberRouting number(const Json& row) {
    return NumberRouting::fromMap(row);
}

TEST(NumberCardText, DestinationsFactsAndWarningFollowTheNumber) {
    // Both groups are called Sales on purpose: the right one can be found only by its id, and the
    // two differ in having two members or none.
    const std::vector<RingGroup> groups{
        RingGroup::fromMap(test::RoutingUiFixture::groupRow(QStringLiteral("g1"), QStringLiteral("Sales"), QStringLiteral("sequential"),
                                                            {QStringLiteral("Ana"), QStringLiteral("Bo")})),
        RingGroup::fromMap(test::RoutingUiFixture::groupRow(QStringLiteral("g2"), QStringLiteral("Sales"), QStringLiteral("sequential"), {})),
    };
    Json base = test::RoutingUiFixture::numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"));
    // The row brings the name of u1 only. A target of u1 can therefore be shown by name, while u2
    // gets the general text "One agent".
    base["assigned_user_id"] = "u1";
    base["profiles"] = {{"full_name", "Ana Reyes"}};
    // Present for every case, so the table also shows that the number is used only when the type
    // is forward.
    base["forward_number"] = "+13105550199";
    const struct {
        const char* type;
        const char* target;
        const char* text;
    } cases[] = {
        {"user", "u1", "Ana Reyes"},
        {"user", "u2", "One agent"},
        {"ring_group", "g1", "Sales  -  In order (2)"},
        {"ring_group", "g2", "Sales  -  In order  (empty)"},
        {"ring_group", "gone", "A ring group that no longer exists"},
        {"voicemail", "", "Straight to voicemail"},
        {"forward", "", "Forward to (310) 555-0199"},
    };
    for (const auto& c : cases) {
        Json row = base;
        row["routing_type"] = c.type;
        row["routing_target"] = c.target;
        EXPECT_EQ(NumberCard(number(row), groups).duringHours().text, QString::fromUtf8(c.text)) << c.type << " " << c.target;
    }

    // After hours forwards to its own number, never the daytime one; no hours at all means always open.
    Json afterHours = base;
    afterHours["after_hours_routing"] = "forward";
    // The daytime forward number is set in this row, so the text proves that it is not borrowed
    // for after hours.
    EXPECT_EQ(NumberCard(number(afterHours), groups).afterHours().text, QStringLiteral("Forwarding, but no number is set"));
    afterHours["after_hours_forward_number"] = "+14155552671";
    const NumberCard always(number(afterHours), groups);
    EXPECT_EQ(always.afterHours().text, QStringLiteral("Forward to (415) 555-2671"));
    EXPECT_EQ(always.facts().at(0).text, QStringLiteral("Always open"));
    // A number with no hours is never closed, so an after hours destination is set but cannot be
    // reached. That is what the warning is for.
    EXPECT_TRUE(always.warnsOfUnusedAfterHours());

    Json oneDay = afterHours;
    oneDay["ring_timeout"] = 45;
    oneDay["whisper_message"] = "Sales call";
    // Day 2 has no is_closed and counts as open, day 3 is closed, and the days with no row are not
    // counted. That leaves one, and the text has no singular: "1 open days".
    oneDay["business_hours"] = Json::array({{{"phone_number_id", "n1"}, {"day_of_week", 2}},
                                            {{"phone_number_id", "n1"}, {"day_of_week", 3}, {"is_closed", true}}});
    const NumberCard open(number(oneDay), groups);
    QStringList facts;
    for (const NumberCard::Fact& fact : open.facts()) {
        facts << fact.text;
    }
    // The order of the facts is part of the check: hours, ring time, zone, whisper. The whisper is
    // only mentioned, its words are not shown.
    EXPECT_EQ(facts, (QStringList{QStringLiteral("1 open days"), QStringLiteral("45s ring"), QStringLiteral("America/New_York"),
                                  QStringLiteral("Whisper set")}));
    // With hours stored the number does close, so the after hours destination is used and the
    // warning goes.
    EXPECT_FALSE(open.warnsOfUnusedAfterHours());
    EXPECT_EQ(NumberCard(number(base), groups).afterHours().text, QStringLiteral("Same as during hours"));
    // This number is always open too, but it has no separate after hours destination, so there is
    // nothing unused to warn about.
    EXPECT_FALSE(NumberCard(number(base), groups).warnsOfUnusedAfterHours());
}

TEST_F(RoutingScreenTest, EachTabShowsItsListAndAFailureOnlyInItsOwnTab) {
    numberRows = Json::array({numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100")),
                              numberRow(QStringLiteral("n2"), QStringLiteral("+13105550101"))});
    groupRows = Json::array({groupRow(QStringLiteral("g1"), QStringLiteral("Support"), QStringLiteral("round_robin"), {QStringLiteral("Ana")}),
                             groupRow(QStringLiteral("g2"), QStringLiteral("Night shift"), QStringLiteral("simultaneous"), {}, false)});
    // Only the holidays fail. The numbers and groups checked below must load as if nothing had
    // happened.
    failing = {QStringLiteral("GET holidays")};
    openRouting();

    ASSERT_NE(screen->numbersTab()->list(), nullptr);
    EXPECT_EQ(screen->numbersTab()->list()->cards()->rowCount(), 2);
    const std::vector<RingGroupCard*> cards = screen->ringGroupsTab()->cards();
    ASSERT_EQ(cards.size(), 2u);
    // Made from the second row, which has no members. The text warns that calls sent there ring
    // nobody instead of showing an empty line.
    EXPECT_EQ(RingGroupCard::membersText(RingGroup::fromMap(groupRows[1])),
              QStringLiteral("No members -- calls sent here will not ring anyone"));
    // The cards keep the order of the rows, so card 1 is the night shift, the group stored as not
    // active.
    EXPECT_TRUE(labelTexts(cards[1]).contains(QStringLiteral("Inactive")));
    EXPECT_TRUE(labelTexts(screen->holidaysTab()->content()).contains(QStringLiteral("Something went wrong")));

    // The answer is put right before the retry. An empty list is a result of its own and has its
    // own text, so it cannot be taken for the failure seen above.
    failing.clear();
    holidayRows = Json::array();
    screen->tabs()->setCurrentIndex(2);
    ASSERT_TRUE(press(screen->holidaysTab()->content(), QStringLiteral("Try again")));
    ASSERT_TRUE(waitFor([this] { return labelTexts(screen->holidaysTab()->content()).contains(QStringLiteral("No holidays set")); }));

    // Refresh reads the numbers again, and with no rows left the list gives way to the empty text.
    numberRows = Json::array();
    ASSERT_TRUE(press(screen, QStringLiteral("Refresh")));
    ASSERT_TRUE(waitFor([this] { return labelTexts(screen->numbersTab()->content()).contains(QStringLiteral("No voice numbers")); }));
}

TEST_F(RoutingScreenTest, APlaceholderShowsOnlyOnTheFirstReadAndARefreshKeepsTheCards) {
    numberRows = Json::array({numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"))});
    // The transport goes by the test's clock, so an answer due after one second comes only when
    // the clock is moved. This holds the screen in its loading state for as long as the test
    // needs.
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(1);
    screen = ScreenFixture::open<RoutingScreen>(1280, 800);
    settle();
    // Nothing has been read yet, so the placeholder is the only thing to show. Moving the clock by
    // two seconds gets past the one second of latency.
    EXPECT_NE(screen->numbersTab()->content()->findChild<TableSkeleton*>(), nullptr);
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitFor([this] { return screen->numbersTab()->list() != nullptr; }));

    // The second number is there before the refresh, so the count of one below can only mean that
    // the new answer is still on its way.
    numberRows.push_back(numberRow(QStringLiteral("n2"), QStringLiteral("+13105550101")));
    ASSERT_TRUE(press(screen, QStringLiteral("Refresh")));
    // Looked at between the press and the next move of the clock: the list must still be there
    // with its old card, not replaced by a placeholder.
    ASSERT_NE(screen->numbersTab()->list(), nullptr);
    EXPECT_EQ(screen->numbersTab()->list()->cards()->rowCount(), 1);
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitFor([this] { return screen->numbersTab()->list() && screen->numbersTab()->list()->cards()->rowCount() == 2; }));
}

TEST_F(RoutingScreenTest, ACardOpensItsNumbersDialogAndASaveReadsTheNumbersAgain) {
    numberRows = Json::array({numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"))});
    openRouting();
    NumberCardList* list = screen->numbersTab()->list();
    ASSERT_NE(list, nullptr);
    // The cards are items of one view and not widgets of their own, so there is no button to
    // click. The item's rectangle is in viewport coordinates, which is why the click goes to the
    // viewport.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    auto* dialog = shownDialog<NumberRoutingDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("(212) 555-0100")));
    // Opening the screen has read the numbers already, so the new read is recognised by a higher
    // count, not by there being one.
    const std::size_t reads = sent(QStringLiteral("/phone_numbers"), "GET").size();
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    ASSERT_TRUE(waitFor([&] { return sent(QStringLiteral("/phone_numbers"), "GET").size() > reads; }));
    // The week goes out in a single request, not in one for each day.
    EXPECT_EQ(written(QStringLiteral("business_hours"), "POST").size(), 1u);
}

TEST_F(RoutingScreenTest, DeletingAGroupNamesTheNumbersThatUseIt) {
    groupRows = Json::array({groupRow(QStringLiteral("g1"), QStringLiteral("Sales"), QStringLiteral("simultaneous"), {QStringLiteral("Ana")})});
    // The answer to the question which numbers route to the group. It is changed further down to
    // get the other form of the dialog.
    usingGroup = Json::array({{{"phone_number", "+12125550100"}}, {{"phone_number", "+13105550101"}}});
    openRouting();
    screen->tabs()->setCurrentIndex(1);
    settle();
    screen->ringGroupsTab()->cards().at(0)->deleteButton()->click();
    auto* confirm = shownDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    const QStringList texts = labelTexts(confirm);
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete \"Sales\"?")));
    // The numbers are listed in the form people read, so +12125550100 appears as (212) 555-0100.
    EXPECT_TRUE(texts.contains(QStringLiteral("These numbers route to it and will be left with no destination: (212) 555-0100, "
                                              "(310) 555-0101. Point them somewhere else first.")));
    EXPECT_EQ(confirm->actionButton()->text(), QStringLiteral("Delete anyway"));
    confirm->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return !sent(QStringLiteral("/ring_groups"), "DELETE").empty(); }));
    // The filter limits the delete to this one group. Without it the request would not say which
    // row to remove.
    EXPECT_EQ(lastQuery(QStringLiteral("/ring_groups"), "DELETE"), QStringLiteral("id=eq.g1"));

    // The rows still hold Sales, so its card is there for a second try. The new text shows that
    // the use of a group is looked up at each press and not remembered from the first.
    usingGroup = Json::array();
    screen->ringGroupsTab()->cards().at(0)->deleteButton()->click();
    confirm = shownDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(labelTexts(confirm).contains(QStringLiteral("No number routes to this group, so nothing else changes.")));
    EXPECT_EQ(confirm->actionButton()->text(), QStringLiteral("Delete"));
    confirm->dismissButton()->click();
    settle();
    // The count is still the one from the confirmed delete, so dismissing the dialog sent nothing.
    EXPECT_EQ(sent(QStringLiteral("/ring_groups"), "DELETE").size(), 1u);
}

// The picked day is written and shown as that calendar day in zones far either side of UTC.
TEST_F(RoutingScreenTest, AHolidayIsThePickedDayInAnyZone) {
    numberRows = Json::array({numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"))});
    // One zone is eight hours ahead of UTC and the other ten behind, so a date that takes a detour
    // through UTC slips in one of them. Midnight of 31 December in Manila is still 30 December in
    // UTC, and midnight UTC of 25 December is still the 24th in Honolulu.
    for (const char* zone : {"Asia/Manila", "Pacific/Honolulu"}) {
        // Kept so that the end of the pass can put it back. A null array means the variable was
        // not set, which is not the same as being empty.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone. It takes over a changed TZ when tzset is
        // called.
        tzset();
        closeDialogs();
        holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2026-12-25"}, {"name", nullptr}, {"phone_number_id", "n1"}},
                                   {{"id", "h2"}, {"holiday_date", "2026-01-01"}, {"name", "New Year"}, {"phone_number_id", nullptr}}});
        // Read again in this zone.
        container->invalidate(holidaysProvider);
        // Both passes share the container, so without this the second zone would be checked
        // against values read in the first.
        container->invalidate(routableNumbersProvider);
        container->invalidate(ringGroupsProvider);
        openRouting();
        const std::vector<HolidayRow*> rows = screen->holidaysTab()->rows();
        ASSERT_EQ(rows.size(), 2u) << zone;
        // A holiday tied to one number shows that number, and one without a number applies to all.
        // The holiday stored without a name gets the plain text "Holiday".
        EXPECT_TRUE(labelTexts(rows[0]).contains(QStringLiteral("12/25/2026  -  (212) 555-0100"))) << zone;
        EXPECT_TRUE(labelTexts(rows[0]).contains(QStringLiteral("Holiday"))) << zone;
        EXPECT_TRUE(labelTexts(rows[1]).contains(QStringLiteral("1/1/2026  -  All numbers  -  Past"))) << zone;

        // Counted first because the POST of the earlier pass is still on record. The new one is
        // then the last.
        const std::size_t before = written(QStringLiteral("holidays"), "POST").size();
        // Adding takes two dialogs, first the day and then the name. Nothing is written until the
        // second is confirmed.
        screen->holidaysTab()->add();
        auto* picker = shownDialog<DatePickerDialog>();
        ASSERT_NE(picker, nullptr) << zone;
        picker->calendar()->setSelectedDate(QDate(2026, 12, 31));
        picker->actionButton()->click();
        auto* naming = shownDialog<HolidayNameDialog>();
        ASSERT_NE(naming, nullptr) << zone;
        naming->nameField()->setText(QStringLiteral("  New Year's Eve "));
        // Entry 1 is the only number there is, and its id n1 is what gets saved.
        choose(naming->appliesTo(), 1);
        naming->actionButton()->click();
        ASSERT_TRUE(waitFor([&] { return written(QStringLiteral("holidays"), "POST").size() > before; })) << zone;
        // Comparing the whole body shows the day exactly as picked, the name without the blanks
        // around it, and no further fields.
        EXPECT_EQ(written(QStringLiteral("holidays"), "POST").back().dump(),
                  (Json{{"holiday_date", "2026-12-31"}, {"name", "New Year's Eve"}, {"phone_number_id", "n1"}}).dump())
            << zone;
        // The screen goes before the zone is put back, so no widget of this pass lives on under
        // another zone.
        closeScreen();
        saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
        tzset();
    }
}

TEST_F(RoutingScreenTest, CancellingTheNameAddsNothingAndAFailedRemovalSaysSo) {
    holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2026-12-25"}, {"name", "Christmas"}, {"phone_number_id", nullptr}}});
    openRouting();
    screen->holidaysTab()->add();
    auto* picker = shownDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr);
    // The day is accepted as the picker offers it. Which day it is does not matter, since the name
    // is cancelled next.
    picker->actionButton()->click();
    auto* naming = shownDialog<HolidayNameDialog>();
    ASSERT_NE(naming, nullptr);
    naming->dismissButton()->click();
    settle();
    EXPECT_TRUE(written(QStringLiteral("holidays"), "POST").empty());

    // Set after the screen is open, so the list loads as usual and only the removal is refused.
    failing = {QStringLiteral("DELETE holidays")};
    screen->tabs()->setCurrentIndex(2);
    settle();
    ASSERT_TRUE(press(screen->holidaysTab()->rows().at(0), QStringLiteral("Remove")));
    auto* asking = shownDialog<ConfirmDialog>();
    ASSERT_NE(asking, nullptr);
    asking->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    // The row stays, as the holiday is still stored. A row taken away before the answer came would
    // have to be put back.
    EXPECT_EQ(screen->holidaysTab()->rows().size(), 1u);
}

// The remove button asks first, naming the holiday: a double click on it removes nothing, and a
// removal goes ahead only once confirmed.
TEST_F(RoutingScreenTest, RemovingAHolidayAsksFirst) {
    holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2026-12-25"}, {"name", "Christmas"}, {"phone_number_id", nullptr}},
                               {{"id", "h2"}, {"holiday_date", "2026-01-01"}, {"name", "New Year"}, {"phone_number_id", nullptr}}});
    openRouting();
    screen->tabs()->setCurrentIndex(2);
    settle();
    ASSERT_EQ(screen->holidaysTab()->rows().size(), 2u);
    QToolButton* remove = screen->holidaysTab()->rows().at(0)->removeButton();
    // Three quick presses with no settling between them, so the later ones arrive when the first
    // has already asked for the question.
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseDClick(remove, Qt::LeftButton);
    settle();
    auto* asking = shownDialog<ConfirmDialog>();
    ASSERT_NE(asking, nullptr);
    // The labels are joined because contains on a list matches whole entries only, while the
    // holiday's name and date are part of a longer sentence.
    EXPECT_TRUE(labelTexts(asking).join(u'|').contains(QStringLiteral("Christmas (12/25/2026)"))) << labelTexts(asking).join(u'|').toStdString();
    EXPECT_TRUE(sent(QStringLiteral("/holidays"), "DELETE").empty());
    asking->dismissButton()->click();
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/holidays"), "DELETE").empty());
    EXPECT_EQ(screen->holidaysTab()->rows().size(), 2u);

    ASSERT_TRUE(press(screen->holidaysTab()->rows().at(0), QStringLiteral("Remove")));
    asking = shownDialog<ConfirmDialog>();
    ASSERT_NE(asking, nullptr);
    asking->actionButton()->click();
    ASSERT_TRUE(waitFor([this] { return sent(QStringLiteral("/holidays"), "DELETE").size() == 1u; }));
    settle();
    // Looked at again after settling, so a second delete that came late from the quick presses
    // above would be caught.
    EXPECT_EQ(sent(QStringLiteral("/holidays"), "DELETE").size(), 1u);
}

// A name of thousands of characters is cut to its row, whole in the tool tip, and every row keeps its
// remove button in the window; the name field takes no more than a holiday's name.
TEST_F(RoutingScreenTest, AHugeHolidayNameKeepsEveryRemoveButtonInTheWindow) {
    // A thousand words of four letters with 999 blanks between them, 4999 characters. This name
    // can break at its blanks; the second holiday's 5000 letters in a row cannot.
    const QString huge = QStringList(1000, QStringLiteral("Long")).join(u' ');
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768)}) {
        SCOPED_TRACE(size.width());
        holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2031-12-25"}, {"name", huge.toStdString()}, {"phone_number_id", nullptr}},
                                   {{"id", "h2"}, {"holiday_date", "2031-01-01"}, {"name", std::string(5000, 'N')}, {"phone_number_id", nullptr}},
                                   {{"id", "h3"}, {"holiday_date", "2031-07-04"}, {"name", "Independence Day"}, {"phone_number_id", nullptr}}});
        // The container still holds the holidays of the pass before, so they are dropped to be
        // read again for the new window size.
        container->invalidate(holidaysProvider);
        openRouting(size.width(), size.height());
        screen->tabs()->setCurrentIndex(2);
        settle();
        const QRect shown = screen->window()->rect();
        const std::vector<HolidayRow*> rows = screen->holidaysTab()->rows();
        ASSERT_EQ(rows.size(), 3u);
        for (HolidayRow* row : rows) {
            QToolButton* remove = row->removeButton();
            EXPECT_TRUE(remove->isVisible());
            // The button's corner is mapped to the window, whose own rectangle starts at 0,0, so
            // both are in the same coordinates. Being visible is not enough: a button pushed past
            // the edge still counts as visible.
            EXPECT_TRUE(shown.contains(QRect(remove->mapTo(screen->window(), QPoint(0, 0)), remove->size())));
        }
        QStringList tips;
        for (ElidedLabel* label : screen->holidaysTab()->content()->findChildren<ElidedLabel*>()) {
            // Grabbing paints the label at its present width, so the tip is read after a paint,
            // even for a label that has not been drawn on screen yet.
            label->grab();
            tips << label->toolTip();
        }
        EXPECT_TRUE(tips.contains(huge));
        EXPECT_TRUE(tips.contains(QString(5000, u'N')));
        // A name that fits its row needs no tip, so a tip is a sign that the text was cut.
        EXPECT_FALSE(tips.contains(QStringLiteral("Independence Day")));
        closeScreen();
    }

    openRouting();
    screen->holidaysTab()->add();
    auto* picker = shownDialog<DatePickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->actionButton()->click();
    auto* naming = shownDialog<HolidayNameDialog>();
    ASSERT_NE(naming, nullptr);
    // Inserted into the line edit as a paste would be, so the field's own limit applies: of the
    // 4999 characters the first 100 remain.
    naming->nameField()->input()->insert(huge);
    EXPECT_EQ(naming->nameField()->text(), huge.left(100));
    naming->dismissButton()->click();
    settle();
}

}  // namespace

// A write goes on when the user leaves the page while it runs: a group saved from its dialog still reads
// the groups again, and a removal that fails still says so, on the window.
TEST_F(RoutingScreenTest, AWriteOutlivesItsPageRereadingAndTellingItsFailureToTheWindow) {
    groupRows = Json::array({groupRow(QStringLiteral("g1"), QStringLiteral("Sales"), QStringLiteral("simultaneous"), {QStringLiteral("Ana")})});
    holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2026-12-25"}, {"name", "Christmas"}, {"phone_number_id", nullptr}}});
    // Only the removal fails. The save of the group in the other case goes through.
    failing = {QStringLiteral("DELETE holidays")};
    struct Case {
        const char* name;
        int tab;
        // An ASSERT inside one of these steps leaves only the step, not the test. The test then
        // fails at its wait for the write, which was never sent.
        std::function<void()> start;  // up to the write, which is held
        QString path;                 // the held write
        QByteArray method;
    };
    const Case cases[] = {
        {"ring group saved from its dialog", 1,
         [this] {
             screen->ringGroupsTab()->cards().at(0)->editButton()->click();
             auto* dialog = shownDialog<RingGroupDialog>();
             ASSERT_NE(dialog, nullptr);
             // Requests are held only from here on. Everything the dialog had to read before has
             // been answered, so the save is what gets stuck.
             holdRequests();
             ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
         },
         QStringLiteral("/rpc/save_ring_group"), "POST"},
        {"holiday removal that fails", 2,
         [this] {
             ASSERT_TRUE(press(screen->holidaysTab()->rows().at(0), QStringLiteral("Remove")));
             auto* asking = shownDialog<ConfirmDialog>();
             ASSERT_NE(asking, nullptr);
             // Held after the question is up and before it is confirmed, so the removal is on its
             // way but has no answer when the page closes.
             holdRequests();
             asking->actionButton()->click();
         },
         QStringLiteral("/holidays"), "DELETE"},
    };
    // Another page still shows the groups.
    const state::ProviderSubscription shown = container->listen(ringGroupsProvider, [](const auto&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = open<RoutingScreen>(1280, 800);
        screen->tabs()->setCurrentIndex(c.tab);
        // Both lists are waited for in either case, since each step takes the first card or row
        // without checking that there is one.
        ASSERT_TRUE(waitFor([this] { return !screen->ringGroupsTab()->cards().empty() && !screen->holidaysTab()->rows().empty(); }));
        c.start();
        ASSERT_TRUE(waitFor([&] { return !sent(c.path, c.method).empty(); }));
        // Counted while the write is still held, so the reads made for opening the screen are not
        // taken for the one that follows the save.
        const std::size_t groupReads = sent(QStringLiteral("/ring_groups"), "GET").size();

        // The order is the point of the test: the page is gone first, and only then does the
        // answer arrive. The other way round, the page would still be there to handle it.
        closeScreen();
        releaseRequests();

        if (c.method == "POST") {
            // The dialog's save must cause a new read of the groups by itself, as the page that
            // opened it no longer exists.
            EXPECT_TRUE(waitFor([&] { return sent(QStringLiteral("/ring_groups"), "GET").size() > groupReads; }));
        } else {
            ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
            // The toast belongs to the window and not to the page, so it can still be shown. The
            // newest one is checked.
            EXPECT_EQ(toasts().constLast()->message(), QStringLiteral("The server rejected that request. Review the form and try again."));
        }
        // Clears what this case left open on the window, so the next one finds its own dialog and
        // not an old one.
        closeDialogs();
    }
}
