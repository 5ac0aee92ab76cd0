/*
 * Fills the fixture's backend rows with sample numbers, ring groups, holidays and agents, then
 * opens the routing page and its dialogs and saves pictures of them. The constructor sets the rows
 * before a test body runs: the page gets them through the backend's answers, while the dialogs are
 * built straight from single rows picked by index. Each picture goes through save(), which settles
 * the window first. The theme belongs to the whole application, so a test that darkens it has to
 * put the light one back.
 */
#include "../widgets/ui_shot.h"
#include "routing_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/routing/presentation/number_routing_dialog.h"
#include "features/routing/presentation/ring_group_dialog.h"
#include "features/routing/presentation/routing_screen.h"
#include "features/routing/presentation/widgets/destination_picker.h"
#include "features/routing/presentation/widgets/ring_member_list.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_tab_bar.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QFontInfo>

using namespace zelmo;

namespace {

// Renders the routing page and its dialogs for people to look at; the checks only make sure there
// was something real to draw.
class RoutingShotsTest : public test::RoutingUiFixture {
protected:
    RoutingShotsTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // Sales rings group g1, which is also in groupRows, so its target can be matched to a
        // name.
        Json sales = numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"));
        sales["caller_id_name"] = "Zelmo Sales";
        sales["routing_type"] = "ring_group";
        sales["routing_target"] = "g1";
        sales["after_hours_routing"] = "voicemail";
        sales["whisper_message"] = "Sales call";
        sales["ring_timeout"] = 30;
        Json hours = Json::array();
        // Days 1 to 5 get a row and the other two get none, so the hours cover a week with gaps.
        for (int day = 1; day <= 5; ++day) {
            hours.push_back({{"phone_number_id", "n1"}, {"day_of_week", day}, {"open_time", "09:00:00"}, {"close_time", "17:00:00"}});
        }
        sales["business_hours"] = hours;
        Json night = numberRow(QStringLiteral("n2"), QStringLiteral("+13105550101"));
        night["routing_type"] = "user";
        night["routing_target"] = "u-ana";
        night["assigned_user_id"] = "u-ana";
        night["profiles"] = {{"full_name", "Ana Reyes"}};
        night["timezone"] = "America/Los_Angeles";
        // These hours close at 06:00 after opening at 22:00, so they run past midnight.
        night["business_hours"] = Json::array({{{"phone_number_id", "n2"}, {"day_of_week", 5}, {"open_time", "22:00:00"}, {"close_time", "06:00:00"}}});
        Json tollFree = numberRow(QStringLiteral("n3"), QStringLiteral("+18885550102"));
        tollFree["routing_type"] = "forward";
        tollFree["forward_number"] = "+14155552671";
        tollFree["after_hours_routing"] = "ring_group";
        // No group row has the id g9, so this number's target is absent from the ring group
        // answer.
        tollFree["after_hours_target"] = "g9";
        numberRows = Json::array({sales, night, tollFree});
        // Tests pick groups by position: groupRows[1] is Sales with three members, groupRows[2] is
        // the inactive Night shift with none. A new order here changes what the dialogs show.
        groupRows = Json::array({groupRow(QStringLiteral("g2"), QStringLiteral("Support"), QStringLiteral("round_robin"),
                                          {QStringLiteral("Ana Reyes"), QStringLiteral("Bo Cruz")}),
                                 groupRow(QStringLiteral("g1"), QStringLiteral("Sales"), QStringLiteral("sequential"),
                                          {QStringLiteral("Ana Reyes"), QStringLiteral("Bo Cruz"), QStringLiteral("Cy Tan")}),
                                 groupRow(QStringLiteral("g3"), QStringLiteral("Night shift"), QStringLiteral("simultaneous"), {}, false)});
        // The dates run backwards, and h2 has neither a name nor the null number of the other two.
        holidayRows = Json::array({{{"id", "h1"}, {"holiday_date", "2026-12-25"}, {"name", "Christmas"}, {"phone_number_id", nullptr}},
                                   {{"id", "h2"}, {"holiday_date", "2026-07-04"}, {"name", nullptr}, {"phone_number_id", "n1"}},
                                   {{"id", "h3"}, {"holiday_date", "2026-01-01"}, {"name", "New Year"}, {"phone_number_id", nullptr}}});
        // The ids match those groupRow() derives from member names, so "Bo Cruz" is u-bo in both.
        agentRows = Json::array({agentRow(QStringLiteral("u-cy"), QStringLiteral("Cy Tan"), QStringLiteral("103")),
                                 agentRow(QStringLiteral("u-bo"), QStringLiteral("Bo Cruz")),
                                 agentRow(QStringLiteral("u-ana"), QStringLiteral("Ana Reyes"), QStringLiteral("101"))});
    }
    // Runs however the test ended, so a dark theme can't leak into the next test in the same
    // process.
    ~RoutingShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/telephony"); }
    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }
};

TEST_F(RoutingShotsTest, PageTabsWideNarrowAndDark) {
    openRouting(1280, 800);
    save(window.get(), QStringLiteral("routing_numbers"));
    screen->tabs()->setCurrentIndex(1);
    save(window.get(), QStringLiteral("routing_ring_groups"));
    screen->tabs()->setCurrentIndex(2);
    save(window.get(), QStringLiteral("routing_holidays"));
    // The page stays open between pictures, so the first tab has to be selected again before the
    // dark one.
    screen->tabs()->setCurrentIndex(0);
    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("routing_numbers_dark"));
    // Without this the narrow pictures below would come out dark too.
    AppTheme::light().applyTo(*qApp);
    resizeWindow(599, 800);
    save(window.get(), QStringLiteral("routing_numbers_599"));
    screen->tabs()->setCurrentIndex(1);
    save(window.get(), QStringLiteral("routing_ring_groups_599"));
}

TEST_F(RoutingShotsTest, RoutingDialogWideAndShort) {
    // The width becomes part of the file name, giving routing_dialog_1280 and routing_dialog_700,
    // so each size listed here needs a width of its own.
    for (const auto& [width, height] : {std::pair(1280, 800), std::pair(700, 700)}) {
        resizeWindow(width, height);
        auto* dialog = new NumberRoutingDialog(*container, NumberRouting::fromMap(numberRows[0]),
                                               {RingGroup::fromMap(groupRows[1]), RingGroup::fromMap(groupRows[2])}, window.get());
        dialog->open();
        waitFor([dialog] { return dialog->afterHours() != nullptr; });
        save(dialog, QStringLiteral("routing_dialog_%1").arg(width));
        // Calling through QDialog uses its public reject(), whatever access the derived dialog
        // gives its own; the call is virtual, so an override still runs.
        static_cast<QDialog*>(dialog)->reject();
        dialog->deleteLater();
        settle();
    }
    // Drawn at 700 by 700, the size the loop left behind, and with no ring groups to offer.
    auto* forward = new NumberRoutingDialog(*container, NumberRouting::fromMap(numberRows[2]), {}, window.get());
    forward->open();
    save(forward, QStringLiteral("routing_dialog_forward"));
    static_cast<QDialog*>(forward)->reject();
}

TEST_F(RoutingShotsTest, RingGroupDialogInOrder) {
    // The Sales group is sequential, and its members carry priorities 1, 2 and 3, so the list has
    // a real order to show.
    auto* dialog = new RingGroupDialog(*container, RingGroup::fromMap(groupRows[1]), window.get());
    dialog->open();
    ASSERT_TRUE(waitFor([dialog] { return dialog->memberList() != nullptr; }));
    save(dialog, QStringLiteral("ring_group_dialog_in_order"));
    static_cast<QDialog*>(dialog)->reject();
    // With no group passed in, the dialog starts a new one instead of editing.
    auto* fresh = new RingGroupDialog(*container, std::nullopt, window.get());
    fresh->open();
    ASSERT_TRUE(waitFor([fresh] { return fresh->memberList() != nullptr; }));
    save(fresh, QStringLiteral("ring_group_dialog_new"));
    static_cast<QDialog*>(fresh)->reject();
}

}  // namespace
