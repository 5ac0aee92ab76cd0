/*
 * Drives the phone numbers page and its buy, assign and release dialogs over canned HTTP answers,
 * then checks cell texts, request bodies, toasts and screenshots. Answers are keyed by path and
 * stay in place until replaced, so a test sets one before the click or page opening that sends the
 * request. The page reads its list through a provider in the fixture's container, which is why
 * openPage forces a new read each time. Requests finish asynchronously, so an outcome is waited
 * for before it is compared, and request counts are taken beforehand where earlier traffic would
 * satisfy the check.
 */
#include "../telnyx_settings_ui/telephony_ui_fixture.h"
#include "../widgets/ui_shot.h"

#include "core/theme/app_theme.h"
#include "features/phone_numbers/application/phone_number_providers.h"
#include "features/phone_numbers/presentation/assign_number_dialog.h"
#include "features/phone_numbers/presentation/buy_number_dialog.h"
#include "features/phone_numbers/presentation/numbers_table.h"
#include "features/phone_numbers/presentation/numbers_table_delegate.h"
#include "features/phone_numbers/presentation/phone_numbers_screen.h"
#include "features/phone_numbers/presentation/release_number_dialog.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmo {
namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/telephony");
const QString kNumbers = QStringLiteral("/rest/v1/phone_numbers");

// Builds a row with just an id and a phone number, then merges the extra fields over it. Whatever
// a test leaves out is missing from the JSON, so the row also exercises the defaults the page uses
// for absent fields.
Json numberRow(const char* id, const char* phone, Json extra = Json::object()) {
    Json row{{"id", id}, {"phone_number", phone}};
    row.update(extra);
    return row;
}

// Four rows whose totals the tile test relies on: one has a holder, three can send SMS because n3
// switches it off, and the costs add up to 1 + 1 + 2 + 1 = 5. Changing a row here changes those
// expectations.
Json demoRows() {
    return Json::array({
        numberRow("n1", "+12125550111", {{"assigned_user_id", "u1"}, {"assigned", {{"full_name", "Avery Agent"}}},
                                         {"monthly_cost", 1}, {"caller_id_name", "Zelmo Sales"}}),
        numberRow("n2", "+12125550140", {{"routing_type", "ring_group"}, {"monthly_cost", 1}, {"supports_mms", true}}),
        numberRow("n3", "+18885550100", {{"number_type", "toll_free"}, {"routing_type", "forward"}, {"monthly_cost", 2},
                                         {"supports_sms", false}}),
        numberRow("n4", "+13105550177", {{"status", "pending"}, {"routing_type", "voicemail"}, {"monthly_cost", 1}}),
    });
}

class PhoneNumbersScreenTest : public test::TelephonyUiFixture {
protected:
    PhoneNumbersScreenTest() {
        // The check is an EXPECT because the fatal ASSERT macros return from the function, which a
        // constructor does not allow. Without a font the screenshots would hold no readable text.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // These are defaults for every test in the fixture; a later answer for the same path
        // replaces them.
        answer(kNumbers, demoRows());
        answer(QStringLiteral("/rest/v1/profiles"),
               Json::parse(R"([{"id": "u1", "full_name": "Avery Agent", "role": "agent"},
                               {"id": "u2", "full_name": "Sam Super", "role": "super_admin"}])"));
    }
    // The theme is applied to the whole application, so the dark theme set by one test would
    // otherwise carry over into the next one in the same process.
    ~PhoneNumbersScreenTest() override { AppTheme::light().applyTo(*qApp); }

    // The page over the rows answered now (the list provider would otherwise keep an earlier read).
    PhoneNumbersScreen* openPage(int width = 1280) {
        container->invalidate(ownedNumbersProvider);
        // Waits out both a first load and a reread that still shows the earlier value. Opening the
        // page sooner could show the rows of the previous answer.
        waitFor([&] { return !container->read(ownedNumbersProvider).isRefreshing() && !container->read(ownedNumbersProvider).isLoading(); });
        auto* page = open<PhoneNumbersScreen>(width, 800);
        // An empty list shows an EmptyState and no table, so either one ends the wait. The result
        // is not checked here, so a test that needs the table asserts it itself.
        waitFor([&] { return page->table() || !page->findChildren<EmptyState*>().isEmpty(); });
        settle();
        return page;
    }
    // Reads the texts from the table's model, not from the screen. The first cell is turned into
    // the painted and the stored number together, as in "(212) 555-0111/+12125550111", so one
    // comparison covers both. The table must exist and the row must have at least one cell.
    QStringList cells(PhoneNumbersScreen* page, int row) const {
        QStringList texts;
        for (const DataCell& cell : page->table()->table()->model()->row(row).cells) {
            texts.append(cell.text);
        }
        // The number as painted above the number as stored.
        texts.front() = page->table()->delegate()->shownNumber(texts.front()) + QLatin1Char('/') + texts.front();
        return texts;
    }
    // Emits the table's signal directly in place of a click on the action icon, so no cell
    // position is needed. It settles afterwards so that the dialog is up when the caller looks for
    // it.
    void press(PhoneNumbersScreen* page, const char* id, const char* action) {
        emit page->table()->table()->actionTriggered(QString::fromLatin1(id), QString::fromLatin1(action));
        settle();
    }
    // The match is on the exact button text, in which Qt writes a visible ampersand as two, so
    // callers pass "Search && buy". Hidden buttons are skipped, and the result is null when
    // nothing matches.
    QPushButton* button(QWidget* in, const QString& text) const {
        for (QPushButton* found : in->findChildren<QPushButton*>()) {
            if (found->text() == text && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }
};

TEST_F(PhoneNumbersScreenTest, TilesCountTheListAndPriceItOnlyWhenEveryNumberHasAPrice) {
    // Each tile reads label, value and an optional note, split by bars. An empty list costs $0.00
    // because no price is missing, while a single unpriced number turns the total into "--" and
    // the note counts the gaps, in singular or plural. The holder u9 has no name in its row and
    // still counts as assigned, and numbers that say nothing about SMS count as capable.
    const struct {
        Json rows;
        QStringList tiles;
    } cases[] = {
        {Json::array(), {"NUMBERS|0", "ASSIGNED|0|0 unassigned", "SMS CAPABLE|0", "MONTHLY COST|$0.00"}},
        {demoRows(), {"NUMBERS|4", "ASSIGNED|1|3 unassigned", "SMS CAPABLE|3", "MONTHLY COST|$5.00"}},
        {Json::array({numberRow("a", "+1", {{"monthly_cost", 1}}), numberRow("b", "+2", {{"assigned_user_id", "u9"}})}),
         {"NUMBERS|2", "ASSIGNED|1|1 unassigned", "SMS CAPABLE|2", "MONTHLY COST|--|1 price not available"}},
        {Json::array({numberRow("a", "+1"), numberRow("b", "+2")}),
         {"NUMBERS|2", "ASSIGNED|0|2 unassigned", "SMS CAPABLE|2", "MONTHLY COST|--|2 prices not available"}},
    };
    for (const auto& c : cases) {
        answer(kNumbers, c.rows);
        PhoneNumbersScreen* page = openPage();
        ASSERT_NE(page->tiles(), nullptr);
        QStringList tiles = statTexts(page->tiles());
        for (QString& tile : tiles) {
            // Only the label is put in upper case; the value and the note keep theirs, so
            // "Assigned|1|3 unassigned" becomes "ASSIGNED|1|3 unassigned". A tile without a bar is
            // just its label.
            tile = tile.section(u'|', 0, 0).toUpper() + (tile.contains(u'|') ? u'|' + tile.section(u'|', 1) : QString());
        }
        EXPECT_EQ(tiles, c.tiles);
    }
}

TEST_F(PhoneNumbersScreenTest, CellsNameTypesFeaturesRoutingPricesAndStatuses) {
    // Row c holds values the page has no text for, and each falls back: type "mobile" reads as
    // Local, routing "ivr" as Voicemail and status "suspended" as Released. Its holder has an id
    // but no name, so the cell says Unassigned. The other rows leave fields out: voice and SMS
    // then count as present, MMS as absent, the status as Active and the price as "--".
    answer(kNumbers, Json::array({
                         numberRow("a", "+12125550111", {{"assigned_user_id", "u1"}, {"assigned", {{"full_name", "Ada"}}},
                                                         {"monthly_cost", 1.5}}),
                         numberRow("b", "+18885550100", {{"number_type", "toll_free"}, {"routing_type", "ring_group"},
                                                         {"supports_mms", true}, {"status", "pending"}}),
                         numberRow("c", "+13105550177", {{"number_type", "mobile"}, {"routing_type", "ivr"},
                                                         {"supports_voice", false}, {"supports_sms", false},
                                                         {"status", "suspended"}, {"assigned_user_id", "u9"}}),
                         numberRow("d", "+13105550178", {{"routing_type", "forward"}}),
                     }));
    PhoneNumbersScreen* page = openPage();
    ASSERT_NE(page->table(), nullptr);
    const QStringList expected[] = {
        {"(212) 555-0111/+12125550111", "Local", "Voice, SMS", "Ada", "User", "$1.50", "Active", ""},
        {"(888) 555-0100/+18885550100", "Toll-free", "Voice, SMS, MMS", "Unassigned", "Ring group", "--", "Pending", ""},
        {"(310) 555-0177/+13105550177", "Local", "", "Unassigned", "Voicemail", "--", "Released", ""},
        {"(310) 555-0178/+13105550178", "Local", "Voice, SMS", "Unassigned", "Forward", "--", "Active", ""},
    };
    // Listed in row order to match the statuses above: Active, Pending, Released, Active.
    const QColor statusColors[] = {AppColors::success(), AppColors::warning(), AppColors::inactive(), AppColors::success()};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(cells(page, row), expected[row]) << row;
        // Cell 6 is the status column, whose colour is checked apart from its text.
        EXPECT_EQ(page->table()->table()->model()->row(row).cells[6].color, statusColors[row]) << row;
    }
    EXPECT_EQ(page->table()->table()->model()->row(1).cells[3].color, AppColors::muted());
    // The last cell has no text, which is why the expected rows end in an empty string; it carries
    // the row's actions instead.
    const QList<CellAction>& actions = page->table()->table()->model()->row(0).cells[7].actions;
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].toolTip, "Assign");
    EXPECT_EQ(actions[1].toolTip, "Release");
}

TEST_F(PhoneNumbersScreenTest, LoadingFailedAndEmptyStates) {
    transport->clock = &clock;
    // With the test's own clock in the transport, the answer stays pending until the clock is
    // moved by three seconds, so the loading state can be inspected for as long as needed.
    transport->latency = std::chrono::seconds(3);
    // Opened without openPage, which would first wait for the very list that is being held back
    // here.
    auto* loading = open<PhoneNumbersScreen>(1280, 800);
    settle();
    EXPECT_FALSE(loading->findChildren<TableSkeleton*>().isEmpty());
    EXPECT_EQ(loading->tiles(), nullptr);
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_loading"));
    clock.advance(std::chrono::seconds(3));
    // Set back to zero so that the later reads in this test finish without moving the clock again.
    transport->latency = {};
    ASSERT_TRUE(waitFor([&] { return loading->table() != nullptr; }));

    // Requests to this path fail while it is listed, so the reread inside openPage ends in an
    // error.
    unreachable = {kNumbers};
    PhoneNumbersScreen* failed = openPage();
    EXPECT_EQ(failed->tiles(), nullptr);
    EXPECT_TRUE(labelTexts(failed).contains(QStringLiteral("Something went wrong")));
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_failed"));
    // Cleared before the retry is clicked, because the click sends the request again and has to
    // reach the rows this time.
    unreachable.clear();
    QPushButton* retry = button(failed, QStringLiteral("Try again"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitFor([&] { return failed->table() != nullptr; }));

    answer(kNumbers, Json::array());
    PhoneNumbersScreen* empty = openPage();
    EXPECT_TRUE(labelTexts(empty).contains(QStringLiteral("No numbers yet")));
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_empty"));
    // Looking inside the EmptyState makes sure its own button is pressed, not another one on the
    // page with the same label.
    QPushButton* buyFromEmpty = button(empty->findChild<EmptyState*>(), QStringLiteral("Search && buy"));
    ASSERT_NE(buyFromEmpty, nullptr);
    buyFromEmpty->click();
    settle();
    EXPECT_NE(openDialog<BuyNumberDialog>(), nullptr);
}

// Walks one dialog through a search without results, a filtered search, a repeated search, a
// refused purchase and a successful one. Each phase starts from the state the previous one left,
// so the order matters.
TEST_F(PhoneNumbersScreenTest, SearchingThenBuyingClosesTheDialogAndReloads) {
    PhoneNumbersScreen* page = openPage();
    button(page, QStringLiteral("Search && buy"))->click();
    settle();
    BuyNumberDialog* dialog = openDialog<BuyNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Search for a number")));
    test::saveUiShot(dialog, kShots, QStringLiteral("buy_dialog_before"));

    // An answer without a "numbers" key counts as a finished search with no hits. The results then
    // hold an empty list, which differs from having no value, the state before and during a
    // search.
    answer(QStringLiteral("/search-numbers"), Json::object());
    dialog->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return dialog->results().has_value(); }));
    settle();
    // Compared as text, so the order of the keys is fixed too. The empty area code and city are
    // left out of the body, not sent as empty strings.
    EXPECT_EQ(sent(QStringLiteral("/search-numbers")).back().body,
              R"({"country_code":"US","number_type":"local","features":["voice","sms"]})");
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Nothing available")));
    test::saveUiShot(dialog, kShots, QStringLiteral("buy_dialog_without_results"));

    // The second number has no region or price, so the dialog must list it with only part of the
    // fields filled in.
    answer(QStringLiteral("/search-numbers"),
           Json::parse(R"({"numbers": [{"phone_number": "+13125550100", "region": "Chicago, IL", "monthly_cost": "1.00"},
                                       {"phone_number": "+13125550101", "supports_mms": true}]})"));
    // The blanks around the area code and the city check that both are trimmed before they are
    // sent: " 312 " goes out as "312".
    dialog->areaCodeField()->setText(QStringLiteral(" 312 "));
    dialog->cityField()->setText(QStringLiteral("Chicago "));
    choose(dialog->typePicker(), 1);
    dialog->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return dialog->buyButtons().size() == 2; }));
    settle();
    EXPECT_EQ(sent(QStringLiteral("/search-numbers")).back().body,
              R"({"country_code":"US","area_code":"312","locality":"Chicago","number_type":"toll_free","features":["voice","sms"]})");
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("1.00/mo")));
    test::saveUiShot(dialog, kShots, QStringLiteral("buy_dialog_with_results"));

    // A new search clears the results at once.
    transport->clock = &clock;
    // Holds the answer back for two seconds of test time; otherwise the new results could arrive
    // before the cleared state is checked.
    transport->latency = std::chrono::seconds(2);
    dialog->searchButton()->click();
    settle();
    EXPECT_FALSE(dialog->results().has_value());
    EXPECT_TRUE(dialog->searchButton()->isBusy());
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Search for a number")));
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitFor([&] { return dialog->buyButtons().size() == 2; }));
    transport->latency = {};

    // A refused purchase must show the server's own message and leave the dialog open with its
    // buttons enabled, so the user can try again.
    answer(QStringLiteral("/buy-number"), Json{{"error", "Telnyx refused the API key. Check TELNYX_API_KEY."}}, 502);
    dialog->buyButtons().front()->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->isBuying(); }));
    EXPECT_EQ(toastText(), "Telnyx refused the API key. Check TELNYX_API_KEY.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    EXPECT_TRUE(dialog->buyButtons().front()->isEnabled());

    // Opening the page has already read the numbers, so only a count that grows past this one
    // shows that the purchase caused a reread.
    const std::size_t readsBefore = sent(kNumbers).size();
    answer(QStringLiteral("/buy-number"), Json{{"message", "Number +13125550100 purchased."}});
    dialog->buyButtons().front()->click();
    ASSERT_TRUE(waitFor([&] { return openDialog<BuyNumberDialog>() == nullptr; }));
    // The price goes back as the string the search returned, and the currency is sent as USD
    // although the search answer named none.
    EXPECT_EQ(sent(QStringLiteral("/buy-number")).back().body,
              R"({"phone_number":"+13125550100","monthly_cost":"1.00","currency":"USD"})");
    EXPECT_EQ(toastText(), "Number +13125550100 purchased.");
    ASSERT_TRUE(waitFor([&] { return sent(kNumbers).size() > readsBefore; }));
}

// A purchase goes on when the user leaves the page while it runs: the numbers are read again, and the
// window says the number was bought.
TEST_F(PhoneNumbersScreenTest, APurchaseOutlivesItsPageRereadingTheNumbersAndSayingSoOnTheWindow) {
    PhoneNumbersScreen* page = openPage();
    // Listens to the list independently of the page, so the provider still has a listener when the
    // page is gone and the reread can be observed.
    const state::ProviderSubscription shown = container->listen(ownedNumbersProvider, [](const auto&) {});
    button(page, QStringLiteral("Search && buy"))->click();
    settle();
    BuyNumberDialog* dialog = openDialog<BuyNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    answer(QStringLiteral("/search-numbers"), Json::parse(R"({"numbers": [{"phone_number": "+13125550100", "monthly_cost": "1.00"}]})"));
    dialog->searchButton()->click();
    ASSERT_TRUE(waitFor([&] { return dialog->buyButtons().size() == 1; }));
    answer(QStringLiteral("/buy-number"), Json{{"message", "Number +13125550100 purchased."}});
    const std::size_t readsBefore = sent(kNumbers).size();
    // Must come before the click, so that the purchase is still unanswered when the screen is
    // closed.
    holdRequests();
    dialog->buyButtons().front()->click();
    // A held request is already recorded as sent. Waiting for it proves that the purchase had
    // started before the page goes away.
    ASSERT_TRUE(waitFor([&] { return !sent(QStringLiteral("/buy-number")).empty(); }));

    // Closing first and releasing second is the point of the test: the answer arrives when neither
    // the page nor its dialog is there to receive it.
    closeScreen();
    releaseRequests();

    EXPECT_TRUE(waitFor([&] { return sent(kNumbers).size() > readsBefore; }));
    EXPECT_EQ(toastText(), "Number +13125550100 purchased.");
}

TEST_F(PhoneNumbersScreenTest, AssigningWritesTheChoiceAndKeepsAnInactiveHolder) {
    // The holder "gone" is not among the answered profiles, so the picker needs an extra entry for
    // it. The holder u2 is a known profile and needs none.
    answer(kNumbers, Json::array({numberRow("n1", "+12125550111", {{"assigned_user_id", "gone"}, {"caller_id_name", "Old"}}),
                                  numberRow("n2", "+12125550112", {{"assigned_user_id", "u2"}})}));
    PhoneNumbersScreen* page = openPage();
    ASSERT_NE(page->table(), nullptr);

    press(page, "n1", NumbersTable::kAssignAction);
    AssignNumberDialog* dialog = openDialog<AssignNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    QStringList entries;
    for (int n = 0; n < dialog->userPicker()->combo()->count(); ++n) {
        entries.append(dialog->userPicker()->combo()->itemText(n));
    }
    EXPECT_EQ(entries, (QStringList{"Unassigned (voicemail)", "Avery Agent  (agent)", "Sam Super  (super_admin)", "Inactive user"}));
    EXPECT_EQ(dialog->userPicker()->combo()->currentText(), "Inactive user");
    EXPECT_EQ(dialog->callerIdField()->text(), "Old");
    test::saveUiShot(dialog, kShots, QStringLiteral("assign_dialog"));
    // From here the path answers the PATCH, not the list. A returned row means the update found
    // its record.
    answer(kNumbers, Json::parse(R"([{"id": "n1"}])"));
    // A caller ID of blanks only is left out of the body, so the write carries just the holder,
    // whose id is kept although no profile matches it.
    dialog->callerIdField()->setText(QStringLiteral("   "));
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sent(kNumbers, "PATCH").empty(); }));
    EXPECT_EQ(bodyOf(sent(kNumbers, "PATCH").back()),
              Json::parse(R"({"assigned_user_id":"gone"})"));
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("Assignment updated."); }));

    // Puts a list back in place of the PATCH answer before the page is read again.
    answer(kNumbers, Json::array({numberRow("n2", "+12125550112", {{"assigned_user_id", "u2"}})}));
    page = openPage();
    press(page, "n2", NumbersTable::kAssignAction);
    dialog = openDialog<AssignNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    // Three entries: the unassigned choice and the two profiles, with no "Inactive user" because
    // the holder is known.
    EXPECT_EQ(dialog->userPicker()->combo()->count(), 3);
    EXPECT_EQ(dialog->userPicker()->combo()->currentText(), "Sam Super  (super_admin)");
    // Entry 0 is the unassigned choice, which must be written as an explicit null so that the
    // holder is cleared.
    choose(dialog->userPicker(), 0);
    dialog->callerIdField()->setText(QStringLiteral(" Front desk "));
    // An empty array means the PATCH matched no row, which the page reports as a record that no
    // longer exists. It is set after openPage, which would otherwise have read it as an empty
    // list.
    answer(kNumbers, Json::array());
    // One PATCH was already sent above, so waiting for "not empty" would pass at once; the count
    // has to grow.
    const std::size_t before = sent(kNumbers, "PATCH").size();
    dialog->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return sent(kNumbers, "PATCH").size() > before; }));
    EXPECT_EQ(bodyOf(sent(kNumbers, "PATCH").back()),
              Json::parse(R"({"assigned_user_id":null,"caller_id_name":"Front desk"})"));
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("That record no longer exists."); }));

    answer(kNumbers, Json::array({numberRow("n2", "+12125550112")}));
    page = openPage();
    press(page, "n2", NumbersTable::kAssignAction);
    dialog = openDialog<AssignNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    // Dismissing must write nothing, so the count of PATCH requests has to stay where it is.
    const std::size_t untouched = sent(kNumbers, "PATCH").size();
    dialog->dismissButton()->click();
    settle();
    EXPECT_EQ(sent(kNumbers, "PATCH").size(), untouched);
}

// Dismissing the dialog sends nothing; only its action button does, and the body then carries an
// explicit confirmation. The title shows the formatted number, not the stored one.
TEST_F(PhoneNumbersScreenTest, ReleasingAsksFirst) {
    PhoneNumbersScreen* page = openPage();
    press(page, "n2", NumbersTable::kReleaseAction);
    ReleaseNumberDialog* dialog = openDialog<ReleaseNumberDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Release (212) 555-0140?");
    test::saveUiShot(dialog, kShots, QStringLiteral("release_dialog"));
    dialog->dismissButton()->click();
    settle();
    EXPECT_TRUE(sent(QStringLiteral("/release-number")).empty());

    press(page, "n2", NumbersTable::kReleaseAction);
    answer(QStringLiteral("/release-number"), Json{{"ok", true}});
    openDialog<ReleaseNumberDialog>()->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("Number released."); }));
    EXPECT_EQ(sent(QStringLiteral("/release-number")).back().body, R"({"phone_number_id":"n2","confirm":true})");

    // The canned list still contains n2 after the release, so the same row can be used again for
    // the refused case, where the server's message becomes the toast.
    press(page, "n2", NumbersTable::kReleaseAction);
    answer(QStringLiteral("/release-number"), Json{{"error", "That number is not in this account."}}, 404);
    openDialog<ReleaseNumberDialog>()->actionButton()->click();
    ASSERT_TRUE(waitFor([&] { return toastText() == QLatin1String("That number is not in this account."); }));
}

// Only produces images and asserts nothing about the page: a wide one, a narrow one and a dark
// one.
TEST_F(PhoneNumbersScreenTest, PageShots) {
    openPage(1280);
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_1280"));
    openPage(599);
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_599"));
    // Applied before the page is opened, so that the page is built under the dark theme; the
    // fixture's destructor restores the light one.
    AppTheme::dark().applyTo(*qApp);
    openPage(1280);
    test::saveUiShot(window.get(), kShots, QStringLiteral("numbers_dark"));
}

}  // namespace
}  // namespace zelmo
