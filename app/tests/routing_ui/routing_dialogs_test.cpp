/*
 * Drives the number routing dialog and the ring group dialog through their widgets and checks the
 * JSON that a save sends. A fixture test opens a dialog on a row or a group, works the chips,
 * ticks and fields, presses the save button by its text and waits for the request or the toast
 * that follows. The requests and toasts add up within a test, so a second save is read at index 1.
 * Entries put in `failing` make the named calls fail until they are cleared. One plain test covers
 * the day rows' text and time conversions with no dialog at all.
 */
#include "routing_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/number_routing_dialog.h"
#include "features/routing/presentation/ring_group_dialog.h"
#include "features/routing/presentation/widgets/day_hours_row.h"
#include "features/routing/presentation/widgets/destination_picker.h"
#include "features/routing/presentation/widgets/ring_member_list.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/stepped_slider.h"
#include "shared/widgets/text_area.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

using namespace zelmo;

namespace {

class RoutingDialogsTest : public test::RoutingUiFixture {
protected:
    RoutingDialogsTest() {
        // Set in the constructor so that the agents are in place before a test opens its first
        // dialog. Their order matters: the tests pick agents by position, Ana at 0, Bo at 1 and Cy
        // at 2.
        agentRows = Json::array({agentRow(QStringLiteral("u-ana"), QStringLiteral("Ana"), QStringLiteral("101")),
                                 agentRow(QStringLiteral("u-bo"), QStringLiteral("Bo")),
                                 agentRow(QStringLiteral("u-cy"), QStringLiteral("Cy"))});
        window->resize(1280, 800);
    }

    // Parses the row as a stored number and lets the dialog settle, so a caller can read its
    // widgets at once. Lists that load later, such as the agents in the target dropdown, still
    // need a wait of their own.
    NumberRoutingDialog* routingDialog(const Json& row) {
        auto* dialog = new NumberRoutingDialog(*container, NumberRouting::fromMap(row), {}, window.get());
        dialog->open();
        settle();
        return dialog;
    }
    // Takes no group for a new one and a group to edit it. The member list comes after the dialog
    // opens, so this waits for it, but not without end and without checking the outcome: a caller
    // that needs the list to be there asserts it.
    RingGroupDialog* groupDialog(std::optional<RingGroup> group) {
        auto* dialog = new RingGroupDialog(*container, std::move(group), window.get());
        dialog->open();
        waitFor([dialog] { return dialog->memberList() != nullptr; }, 1000);
        return dialog;
    }
    // Flattens the week into one list, so a single comparison covers every row. A closed day gives
    // only "closed" and an open one its two button texts, such as "09:00-17:00".
    static QStringList dayTexts(NumberRoutingDialog* dialog) {
        QStringList days;
        for (DayHoursRow* row : dialog->dayRows()) {
            days << (row->day().isClosed ? QStringLiteral("closed")
                                         : row->openButton()->text() + QLatin1Char('-') + row->closeButton()->text());
        }
        return days;
    }
};

TEST(DayHoursTimes, ButtonsAndPickersReadTheStoredText) {
    // The button shows the stored text cut after the minutes, readable or not, while the picker
    // needs a real time. An hour that does not parse becomes 9 and a minute that is absent or does
    // not parse becomes 0: "xx:15:00" starts at 9:15, "18" at 18:00 and "7:yy" at 7:00.
    const struct {
        const char* stored;
        const char* button;
        QTime start;
    } cases[] = {
        {"09:00:00", "09:00", QTime(9, 0)},   {"22:30:00", "22:30", QTime(22, 30)}, {"9:00", "9:00", QTime(9, 0)},
        {"xx:15:00", "xx:15", QTime(9, 15)}, {"18", "18", QTime(18, 0)},           {"7:yy", "7:yy", QTime(7, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayHoursRow::buttonText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.button)) << c.stored;
        EXPECT_EQ(DayHoursRow::pickerStart(QString::fromLatin1(c.stored)), c.start) << c.stored;
    }
    // The way back pads both parts and adds the seconds, so a picked 7:05 is stored in the long
    // form the first rows use.
    EXPECT_EQ(DayHoursRow::storedText(QTime(7, 5)), QStringLiteral("07:05:00"));
}

TEST_F(RoutingDialogsTest, ANumberWithoutHoursOpensOnWeekdaysAndSavesAllSevenInItsStoredZone) {
    Json row = numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"));
    row["timezone"] = "Europe/Paris";
    row["ring_timeout"] = 37;
    NumberRoutingDialog* dialog = routingDialog(row);
    // The row has no hours, so the dialog proposes them: rows 1 to 5 open from nine to five, rows
    // 0 and 6 closed.
    EXPECT_EQ(dayTexts(dialog), (QStringList{QStringLiteral("closed"), QStringLiteral("09:00-17:00"), QStringLiteral("09:00-17:00"),
                                             QStringLiteral("09:00-17:00"), QStringLiteral("09:00-17:00"), QStringLiteral("09:00-17:00"),
                                             QStringLiteral("closed")}));
    // The stored zone is not the one the dropdown shows. What is displayed must not leak into the
    // save, which is checked below to keep Europe/Paris.
    EXPECT_EQ(dialog->timezoneDropdown()->combo()->currentText(), QStringLiteral("America/New_York"));
    // 37 is no step: the thumb sits on 35, the label and the saved value stay 37 until moved.
    EXPECT_EQ(dialog->ringFor()->slider()->value(), 6);
    EXPECT_EQ(dialog->ringFor()->valueText(), QStringLiteral("37s"));
    EXPECT_FALSE(dialog->forwardField()->isVisible());

    // Opens one of the two closed days. The zone and the ring time are left alone, so the save has
    // to carry over what was stored for them.
    dialog->dayRows()[6]->openSwitch()->click();
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    // Waiting for the hours is enough for both requests: the number's PATCH has gone out by the
    // time they are posted. at(0) would throw if it had not.
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("business_hours"), "POST").empty(); }));
    const Json update = written(QStringLiteral("phone_numbers"), "PATCH").at(0);
    EXPECT_EQ(update["timezone"], "Europe/Paris");
    EXPECT_EQ(update["ring_timeout"], 37);
    const Json hours = written(QStringLiteral("business_hours"), "POST").at(0);
    // One POST carries the whole week as an array in row order, with the days nobody touched as
    // well: index 6 is the day opened above and index 0 is still closed.
    ASSERT_EQ(hours.size(), 7u);
    EXPECT_EQ(hours[6]["is_closed"], false);
    EXPECT_EQ(hours[0]["is_closed"], true);
    EXPECT_EQ(hours[3]["timezone"], "Europe/Paris");
}

TEST_F(RoutingDialogsTest, TheSliderMovesInStepsAndAPickedZoneIsSaved) {
    NumberRoutingDialog* dialog = routingDialog(numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100")));
    // The two ends of the slider give the limits of the ring time, 5 and 120 seconds. Once the
    // thumb has moved, the value comes from the step.
    dialog->ringFor()->slider()->setValue(0);
    EXPECT_EQ(dialog->ringFor()->value(), 5);
    dialog->ringFor()->slider()->setValue(dialog->ringFor()->slider()->maximum());
    EXPECT_EQ(dialog->ringFor()->value(), 120);
    EXPECT_EQ(dialog->ringFor()->valueText(), QStringLiteral("120s"));
    // The dropdown is worked by position, while the dialog answers with the zone's identifier.
    choose(dialog->timezoneDropdown(), 6);
    EXPECT_EQ(dialog->timezone(), QStringLiteral("Asia/Manila"));
}

TEST_F(RoutingDialogsTest, PressingTheChosenAgentChipClearsTheAgentAndTheSaveFailsOpen) {
    Json row = numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"));
    row["routing_type"] = "user";
    row["routing_target"] = "u-gone";  // no longer active: not offered, still the target
    NumberRoutingDialog* dialog = routingDialog(row);
    // The agents arrive after the dialog opens. Without this wait the dropdown could still be
    // empty, and the index of -1 below would prove nothing about the agent who is gone.
    ASSERT_TRUE(waitFor([&] { return dialog->duringHours()->targetDropdown()->combo()->count() == 3; }));
    // No entry is selected, yet the target is kept, so opening the dialog does not by itself drop
    // an agent who is no longer offered.
    EXPECT_EQ(dialog->duringHours()->targetDropdown()->combo()->currentIndex(), -1);
    EXPECT_EQ(dialog->duringHours()->target(), QStringLiteral("u-gone"));

    // The chip is already the chosen one. Pressing it again keeps the kind of destination and
    // empties only the target, which leaves a choice that cannot be saved.
    dialog->duringHours()->chip(QStringLiteral("user"))->click();
    settle();
    EXPECT_FALSE(dialog->duringHours()->target());
    EXPECT_EQ(dialog->duringHours()->chosenValue(), QStringLiteral("user"));
    EXPECT_TRUE(dialog->duringHours()->chip(QStringLiteral("user"))->isChecked());
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    // The toast marks the end of the refused save. Only after it does the check for no PATCH mean
    // something, since before it the request might just not have been sent yet.
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(sent(QStringLiteral("/phone_numbers"), "PATCH").empty());

    // The refused save left the dialog in working order, so the same one is completed here. Entry
    // 1 is Bo, and the id is saved, not the name.
    choose(dialog->duringHours()->targetDropdown(), 1);
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("phone_numbers"), "PATCH").empty(); }));
    EXPECT_EQ(written(QStringLiteral("phone_numbers"), "PATCH")[0]["routing_target"], "u-bo");
}

TEST_F(RoutingDialogsTest, TheForwardLineFollowsTheTypingAndIsDroppedForVoicemail) {
    NumberRoutingDialog* dialog = routingDialog(numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100")));
    dialog->duringHours()->chip(QStringLiteral("forward"))->click();
    settle();
    ASSERT_TRUE(dialog->forwardField()->isVisible());
    // Blanks count as nothing typed and get no helper, six digits are too few to dial, and ten
    // digits get the country code in front: (212) 555-0143 becomes +12125550143.
    const struct {
        const char* typed;
        const char* helper;
    } cases[] = {{"  ", ""}, {"555010", "Not a dialable number"}, {"(212) 555-0143", "Forwards to +12125550143"}};
    for (const auto& c : cases) {
        // The helper is read straight after the text is set, so it has to follow the typing itself
        // and not a save or a later event.
        dialog->forwardField()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->forwardField()->helper(), QString::fromLatin1(c.helper)) << c.typed;
    }
    dialog->duringHours()->chip(QStringLiteral("voicemail"))->click();
    settle();
    EXPECT_FALSE(dialog->forwardField()->isVisible());
    // Hiding the field keeps its text, here the last one from the table, so the choice of
    // voicemail loses nothing that was typed. The save must therefore go by the chosen chip and
    // write null, not whatever the hidden field holds.
    EXPECT_EQ(dialog->forwardField()->text(), QStringLiteral("(212) 555-0143"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("phone_numbers"), "PATCH").empty(); }));
    EXPECT_EQ(written(QStringLiteral("phone_numbers"), "PATCH")[0]["forward_number"], nullptr);
}

// Calls after hours with no group, no agent or no number to forward to would go to voicemail.
TEST_F(RoutingDialogsTest, AnAfterHoursChoiceMustBeCompleteAndAForwardHasItsOwnNumber) {
    // The daytime choice is complete, so a refused save below can only come from the after hours
    // choice.
    Json row = numberRow(QStringLiteral("n1"), QStringLiteral("+12125550100"));
    row["routing_type"] = "user";
    row["routing_target"] = "u-ana";
    NumberRoutingDialog* dialog = routingDialog(row);
    dialog->afterHours()->chip(QStringLiteral("ring_group"))->click();
    settle();
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    // The message names the after hours part, so the user knows which of the two destinations to
    // complete.
    EXPECT_EQ(toasts().back()->message(), QStringLiteral("Choose which ring group receives calls after hours."));
    EXPECT_TRUE(dialog->isVisible());

    dialog->afterHours()->chip(QStringLiteral("forward"))->click();
    settle();
    // The daytime choice is still an agent, so its forward field stays hidden: each half shows a
    // field of its own, only when that half forwards.
    EXPECT_FALSE(dialog->forwardField()->isVisible());
    ASSERT_TRUE(dialog->afterHoursForwardField()->isVisible());
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    // An empty number is reported at its field and needs no answer from the server, so there is
    // nothing to wait for here.
    EXPECT_EQ(dialog->afterHoursForwardField()->error(), QStringLiteral("Forwarding needs a dialable number to forward to."));
    dialog->afterHoursForwardField()->setText(QStringLiteral("(312) 555-0199"));
    EXPECT_EQ(dialog->afterHoursForwardField()->helper(), QStringLiteral("Forwards to +13125550199"));
    // Neither of the two refused presses has sent anything. This also makes the PATCH found below
    // the one from the third press.
    EXPECT_TRUE(sent(QStringLiteral("/phone_numbers"), "PATCH").empty());

    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("phone_numbers"), "PATCH").empty(); }));
    // The daytime agent comes through unchanged, and the after hours number goes into its own
    // column. forward_number stays null because the daytime choice does not forward.
    const Json update = written(QStringLiteral("phone_numbers"), "PATCH")[0];
    EXPECT_EQ(update["routing_type"], "user");
    EXPECT_EQ(update["routing_target"], "u-ana");
    EXPECT_EQ(update["after_hours_routing"], "forward");
    EXPECT_EQ(update["after_hours_forward_number"], "+13125550199");
    EXPECT_EQ(update["forward_number"], nullptr);

    // Forwarded in and out of hours, each to its own number, shown as stored.
    row["routing_type"] = "forward";
    row["forward_number"] = "+12125550143";
    row["after_hours_routing"] = "forward";
    row["after_hours_forward_number"] = "+13125550199";
    dialog = routingDialog(row);
    settle();
    ASSERT_TRUE(dialog->forwardField()->isVisible());
    ASSERT_TRUE(dialog->afterHoursForwardField()->isVisible());
    EXPECT_EQ(dialog->forwardField()->text(), QStringLiteral("+12125550143"));
    EXPECT_EQ(dialog->afterHoursForwardField()->text(), QStringLiteral("+13125550199"));
    // Only the after hours number is edited, so the save shows that the two fields do not write
    // over each other: the daytime number must come back exactly as stored.
    dialog->afterHoursForwardField()->setText(QStringLiteral("(415) 555-2671"));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save routing")));
    // The first dialog's PATCH is still on record, so this one is the second, at index 1.
    ASSERT_TRUE(waitFor([&] { return written(QStringLiteral("phone_numbers"), "PATCH").size() == 2; }));
    const Json both = written(QStringLiteral("phone_numbers"), "PATCH")[1];
    EXPECT_EQ(both["forward_number"], "+12125550143");
    EXPECT_EQ(both["after_hours_forward_number"], "+14155552671");
}

TEST_F(RoutingDialogsTest, ANewGroupStartsEmptyAndNeedsAName) {
    RingGroupDialog* dialog = groupDialog(std::nullopt);
    EXPECT_EQ(dialog->strategyDropdown()->combo()->currentText(), QStringLiteral("All at once"));
    EXPECT_EQ(dialog->ringFor()->valueText(), QStringLiteral("20s"));
    EXPECT_TRUE(dialog->activeSwitch()->isChecked());
    // isVisibleTo asks whether the label would show with the dialog, so the answer does not depend
    // on the dialog itself being on screen.
    EXPECT_TRUE(dialog->emptyWarning()->isVisibleTo(dialog));
    ASSERT_NE(dialog->memberList(), nullptr);
    EXPECT_EQ(dialog->memberList()->rowNames(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cy")}));

    // A name of blanks only counts as no name. The error is put at the field and nothing is sent.
    dialog->nameField()->setText(QStringLiteral("   "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    EXPECT_EQ(dialog->nameField()->error(), QStringLiteral("Give the group a name."));
    EXPECT_TRUE(sent(QStringLiteral("/ring_groups")).empty());

    // A failed save made nothing: trying again saves the same new group under the same id.
    dialog->nameField()->setText(QStringLiteral("  Sales  "));
    // The failing entry names the method and the call. A refused request is still recorded, which
    // is why the two presses give two saves below.
    failing = {QStringLiteral("POST save_ring_group")};
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    failing.clear();
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(waitFor([&] { return written(QStringLiteral("save_ring_group"), "POST").size() == 2; }));
    const std::vector<Json> saves = written(QStringLiteral("save_ring_group"), "POST");
    // The name is saved without the blanks around it, and a group with no members is allowed: the
    // list goes out as an empty array, not as null.
    EXPECT_EQ(saves[1]["p_name"], "Sales");
    EXPECT_EQ(saves[1]["p_create"], true);
    EXPECT_EQ(saves[1]["p_members"], Json::array());
    // The id is made before the save and not by the server. 36 is the length of a UUID in text, 32
    // digits and 4 hyphens; the same id in both saves means a repeated press cannot make a second
    // group.
    EXPECT_EQ(QString::fromStdString(saves[1]["p_id"].get<std::string>()).size(), 36);
    EXPECT_EQ(saves[1]["p_id"], saves[0]["p_id"]);
    // The group and its members travel together in the one call, so neither table is written on
    // its own and no group is left half saved by this dialog.
    EXPECT_TRUE(sent(QStringLiteral("/ring_groups")).empty());
    EXPECT_TRUE(sent(QStringLiteral("/ring_group_members")).empty());
}

TEST_F(RoutingDialogsTest, InOrderMembersShowTheirPlaceAndMoveAndTheOrderIsSavedForAnyStrategy) {
    RingGroupDialog* dialog = groupDialog(std::nullopt);
    dialog->nameField()->setText(QStringLiteral("Sales"));
    // Entry 3 is the strategy where the order of members decides who rings first, so the list
    // shows places and move buttons for it.
    choose(dialog->strategyDropdown(), 3);
    EXPECT_EQ(dialog->strategyDescription()->text(), QStringLiteral("Rings members one at a time, in priority order."));
    RingMemberList* list = dialog->memberList();
    // The boxes are ticked from top to bottom, so the order of ticking and the order of rows agree
    // here. The test of quick ticks tells the two apart.
    list->checkBox(0)->click();  // Ana
    list->checkBox(1)->click();  // Bo
    list->checkBox(2)->click();  // Cy
    settle();
    EXPECT_FALSE(dialog->emptyWarning()->isVisibleTo(dialog));
    // With three members ticked, the last one carries the place "3". The same label is used below
    // to see that the places are gone.
    EXPECT_TRUE(labelTexts(list).contains(QStringLiteral("3")));
    ASSERT_TRUE(press(list, QStringLiteral("Ring later")));  // the first "Ring later" is Ana's
    EXPECT_EQ(list->rowNames(), (QStringList{QStringLiteral("Bo"), QStringLiteral("Ana"), QStringLiteral("Cy")}));

    // Under the first strategy the places are not shown, but the order set before is kept and
    // still goes out with the save.
    choose(dialog->strategyDropdown(), 0);
    EXPECT_FALSE(labelTexts(list).contains(QStringLiteral("3")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("save_ring_group"), "POST").empty(); }));
    // Priorities start at 1 and follow the rows after the move: Bo 1, Ana 2, Cy 3.
    EXPECT_EQ(written(QStringLiteral("save_ring_group"), "POST")[0]["p_members"].dump(),
              Json::array({{{"user_id", "u-bo"}, {"priority", 1}},
                           {{"user_id", "u-ana"}, {"priority", 2}},
                           {{"user_id", "u-cy"}, {"priority", 3}}})
                  .dump());
}

TEST_F(RoutingDialogsTest, QuickTicksEachCountAndTheRowsStayWhereTheyWere) {
    RingGroupDialog* dialog = groupDialog(std::nullopt);
    dialog->nameField()->setText(QStringLiteral("Sales"));
    RingMemberList* list = dialog->memberList();
    const QStringList names = list->rowNames();
    // A QPointer turns null when its widget is deleted, so a list that was built anew is noticed
    // here instead of leaving dangling pointers.
    QList<QPointer<AppCheckBox>> ticks;
    for (int row = 0; row < names.size(); ++row) {
        ticks << list->checkBox(row);
    }
    // Cy, then Ana a moment later at the place where Ana was: no row moves, hides or is made again
    // in between, so the second tick is Ana's and not whatever slid under the pointer.
    list->checkBox(2)->click();
    // There is no settling between the click and these checks, as they are about the moment in
    // which a second quick click would land.
    EXPECT_EQ(list->rowNames(), names);
    for (int row = 0; row < ticks.size(); ++row) {
        ASSERT_TRUE(ticks[row]) << row;
        EXPECT_TRUE(ticks[row]->isVisible()) << row;
        // The same box must still be at the same row. Equal names alone would not show that the
        // row was replaced by a new one.
        EXPECT_EQ(list->checkBox(row), ticks[row]) << row;
    }
    list->checkBox(0)->click();
    settle();
    // Members are kept in the order they were ticked, Cy before Ana, although Ana's row is above.
    // The priorities saved below follow that order.
    EXPECT_EQ(dialog->memberIds(), (QStringList{QStringLiteral("u-cy"), QStringLiteral("u-ana")}));
    EXPECT_TRUE(ticks[0]->isChecked() && ticks[2]->isChecked() && !ticks[1]->isChecked());
    ASSERT_TRUE(press(dialog, QStringLiteral("Create")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("save_ring_group"), "POST").empty(); }));
    EXPECT_EQ(written(QStringLiteral("save_ring_group"), "POST")[0]["p_members"].dump(),
              Json::array({{{"user_id", "u-cy"}, {"priority", 1}}, {{"user_id", "u-ana"}, {"priority", 2}}}).dump());
}

TEST_F(RoutingDialogsTest, AnInactiveMemberStaysAtItsPlaceUntilUntickedAndAFailedSaveKeepsTheDialog) {
    // Zed is in the group but not among the agents, so no name is found for him. His row still
    // comes first, as his place in the group says, and the agents who are not members follow Ana.
    const RingGroup group = RingGroup::fromMap(groupRow(QStringLiteral("g1"), QStringLiteral("Support"), QStringLiteral("sequential"),
                                                        {QStringLiteral("Zed"), QStringLiteral("Ana")}));
    RingGroupDialog* dialog = groupDialog(group);
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Edit Support")));
    EXPECT_EQ(dialog->memberList()->rowNames(),
              (QStringList{QStringLiteral("Unknown user"), QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cy")}));
    // The title goes on naming the group as stored while the new name is typed.
    dialog->nameField()->setText(QStringLiteral("Support desk"));
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("Edit Support")));
    // Row 0 is the unknown member. Once unticked he is out of the group, and Ana is the only id
    // left.
    dialog->memberList()->checkBox(0)->click();
    settle();
    EXPECT_EQ(dialog->memberIds(), QStringList{QStringLiteral("u-ana")});

    failing = {QStringLiteral("POST save_ring_group")};
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([this] { return !toasts().isEmpty(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Support desk"));
    // The refused save is on record too, so its content can be checked: an edit keeps the group's
    // own id and does not ask for a new group.
    const Json save = written(QStringLiteral("save_ring_group"), "POST").at(0);
    EXPECT_EQ(save["p_id"], "g1");
    EXPECT_EQ(save["p_create"], false);
    EXPECT_EQ(save["p_name"], "Support desk");
}

TEST_F(RoutingDialogsTest, AFailedAgentListShowsTheNoteAndKeepsTheMembers) {
    // Set before the dialog opens, since the agents are read from profiles as it comes up.
    failing = {QStringLiteral("GET profiles")};
    const RingGroup group = RingGroup::fromMap(groupRow(QStringLiteral("g1"), QStringLiteral("Support"), QStringLiteral("simultaneous"),
                                                        {QStringLiteral("Ana")}));
    // Opened by hand and not through groupDialog, which waits for the member list. Here the note
    // about the failed list is the thing to wait for.
    auto* dialog = new RingGroupDialog(*container, group, window.get());
    dialog->open();
    ASSERT_TRUE(waitFor([dialog] { return labelTexts(dialog).contains(QStringLiteral("Could not load the agent list.")); }));
    ASSERT_TRUE(press(dialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return !written(QStringLiteral("save_ring_group"), "POST").empty(); }));
    // The members come from the group itself, not from the agent list. If they were taken from the
    // ticked rows alone, a save after this failure would empty the group.
    EXPECT_EQ(written(QStringLiteral("save_ring_group"), "POST")[0]["p_members"][0]["user_id"], "u-ana");
}

}  // namespace
