/*
 * Opens the dashboard in a test window and checks what each role sees, how the blocks react to the
 * softphone, the profile and the clock, and how they fail and recover. A test fills the fixture's
 * members, signs somebody in and then calls openDashboard, which returns once the loading
 * placeholders are gone. Later changes reach the open screen either at once, through the profile,
 * line or clock, or after the matching provider is invalidated. Expected texts are compared as the
 * labels show them, and several tests also save screenshots.
 */
#include "../widgets/ui_shot.h"
#include "dashboard_fixture.h"

#include "core/utils/formatters/fmt.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/auth/application/session_controller.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/agent_activity.h"
#include "features/dashboard/presentation/agent_attendance_card.h"
#include "features/dashboard/presentation/analytics_overview.h"
#include "features/dashboard/presentation/attendance_overview.h"
#include "features/dashboard/presentation/booking_analytics.h"
#include "features/dashboard/presentation/dashboard_load_error.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/due_callbacks_card.h"
#include "features/dashboard/presentation/super_admin_dashboard.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/stat_card.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace zelmo;

namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/admin");

// Every statistic card under `widget`, as "LABEL|value|caption".
QStringList cardTexts(const QWidget* widget) {
    QStringList cards;
    for (const StatCard* card : widget->findChildren<StatCard*>()) {
        QStringList parts;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            // Empty labels are skipped, so a card without a caption gives two parts, such as
            // "INBOUND|30".
            if (!label->text().isEmpty()) {
                parts.append(label->text());
            }
        }
        cards.append(parts.join(QLatin1Char('|')));
    }
    return cards;
}

// The widgets of type W that `root` shows (replaced ones linger hidden until deleted).
template <class W>
QList<W*> shown(const QWidget* root) {
    QList<W*> visible;
    for (W* widget : root->findChildren<W*>()) {
        // Visibility is asked relative to root, so the answer does not depend on whether root
        // itself is on screen. A widget inside a hidden parent below root is left out too.
        if (widget->isVisibleTo(root)) {
            visible.append(widget);
        }
    }
    return visible;
}

class DashboardScreenTest : public test::DashboardFixture {
protected:
    // A floor with 40 calls (13 answered), 5 confirmed, 3 rejected and 2 pending bookings, seven
    // agents and one open and one closed session today.
    void fillFloor() {
        // The columns after the date are inbound, outbound and answered calls. Summed over the two
        // days they give 25+5=30, 5+5=10 and 8+5=13, the figures the analytics cards are checked
        // against.
        days = {{clock.now().addDays(-1), 25, 5, 8}, {clock.now(), 5, 5, 5}};
        funnel = {10, 5, 3, 2, {}};
        for (int n = 0; n < 7; ++n) {
            // Calls fall by ten from agent to agent, 70 for Agent 0 down to 10 for Agent 6, so the
            // one dropped from a list of six is known.
            agents.push_back({QStringLiteral("a%1").arg(n), QStringLiteral("Agent %1").arg(n), 70 - n * 10, 0, n, 0, 2});
        }
        // The first session began an hour ago and is still open. The second ran from five hours
        // ago to one hour ago, which makes the four hours expected in the table.
        attendance = {session(QStringLiteral("1"), clock.now().addSecs(-3600), std::nullopt),
                      session(QStringLiteral("2"), clock.now().addSecs(-5 * 3600), clock.now().addSecs(-3600))};
        callbacks = {callback(QStringLiteral("c1"), -120, QStringLiteral("Noor Haddad"), QStringLiteral("Wants a quote")),
                     callback(QStringLiteral("c2"), 45, QStringLiteral("Ivo Brandt"))};
    }

    DashboardScreen* openDashboard(int width = 1280, int height = 1500) {
        // The member is set before waiting, because the condition below looks for placeholders in
        // it. Call this after filling the data and signing in, since the screen loads as it opens.
        screen = open<DashboardScreen>(width, height);
        waitFor([this] { return shown<Skeleton>(screen).isEmpty(); });
        settle();
        return screen;
    }

    template <class Card>
    Card* card() const {
        // Gives null when the current screen has no such card, which the tests use to show that a
        // role does not get a block. Hidden cards are found as well.
        return screen->findChild<Card*>();
    }

    // Replaced by each openDashboard, so a card pointer taken earlier belongs to the earlier
    // screen and has to be looked up again.
    DashboardScreen* screen = nullptr;
};

TEST_F(DashboardScreenTest, SuperAdminSeesTheLineAndTheFloorFiguresOfThirtyDays) {
    fillFloor();
    signInWith(AppRole::superAdmin);
    openDashboard();

    const QStringList labels = labelTexts(screen);
    EXPECT_TRUE(labels.contains("Welcome back, Renna"));
    EXPECT_TRUE(labels.contains("Floor overview"));
    // 13 of 40 is 32.5 percent, expected as 33, so halves round up here as well. Pending bookings
    // stay out of the confirmation rate: 5 confirmed of 5+3 decided.
    EXPECT_EQ(cardTexts(card<AnalyticsOverview>()),
              QStringList({"TOTAL CALLS|40|Inbound and outbound", "INBOUND|30", "OUTBOUND|10",
                           "ANSWER RATE|33%|13 answered"}))
        << "13 of 40 answered";
    EXPECT_EQ(cardTexts(card<BookingAnalytics>()),
              QStringList({"SUBMITTED|10", "PENDING|2", "CONFIRMED|5", "CONFIRMATION RATE|63%|3 rejected"}))
        << "5 of 8 decided: 62.5 rounded away from zero";

    QStringList names;
    for (const QLabel* name : card<AgentActivity>()->findChildren<QLabel*>(QStringLiteral("agentName"))) {
        names.append(name->text());
    }
    EXPECT_EQ(names.size(), AgentActivity::kShownAgents) << "six of seven agents";
    EXPECT_FALSE(names.contains("Agent 6")) << "the one with the fewest calls is left out";

    auto* table = card<AttendanceOverview>()->findChild<DataTable*>();
    ASSERT_NE(table, nullptr);
    // The open session comes first in the table. Its duration runs to the fixture's current time,
    // which is why an hour shows without an end time.
    const DataRow& open = table->model()->row(0);
    EXPECT_EQ(open.cells[4].text, "--") << "no time out while open";
    EXPECT_EQ(open.cells[5].text, "1:00") << "open and closed sessions both in hours and minutes";
    EXPECT_EQ(table->model()->row(1).cells[5].text, "4:00");
    EXPECT_NE(card<DueCallbacksCard>(), nullptr);

    test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_super_admin_1280"));
    // The analytics block's own width decides its layout; the page's padding lies around it.
    resizeWindow(1300, 2000);
    // Measured once at a width of 1300 and then added to the wanted block width, so the block gets
    // exactly 1179 and 1180 pixels, the last width with one column and the first with two.
    const int padding = 1300 - card<SuperAdminDashboard>()->width();
    for (const int width : {1179, 1180}) {
        resizeWindow(width + padding, 2000);
        ASSERT_EQ(card<SuperAdminDashboard>()->width(), width);
        EXPECT_EQ(card<SuperAdminDashboard>()->isTwoColumn(), width == 1180);
        test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_super_admin_%1").arg(width));
    }
}

TEST_F(DashboardScreenTest, AnalyticsStandInOneColumnBelow1180PixelsAndInTwoRowsFromIt) {
    fillFloor();
    signInWith(AppRole::superAdmin);
    openDashboard();
    // The block is built outside the page, so its width can be set directly with no padding to
    // reckon with.
    SuperAdminDashboard block(*container, *router);
    block.show();
    // Returns to 1180 at the end, so the change from one column back to two is tested and not only
    // the first layout.
    for (const auto& [width, twoColumn] : {std::pair{1180, true}, std::pair{1179, false}, std::pair{1180, true}}) {
        block.resize(width, 1400);
        settle();
        settle();
        EXPECT_EQ(block.isTwoColumn(), twoColumn) << width;
        const int analyticsTop = block.findChild<AnalyticsOverview*>()->geometry().top();
        // The two analytics cards share a top edge only when they stand side by side, so equal
        // tops mean two columns.
        EXPECT_EQ(block.findChild<BookingAnalytics*>()->geometry().top() == analyticsTop, twoColumn) << width;
        // Half a row is too narrow for four figures side by side: they go two to a row, all of them shown.
        const auto cards = block.findChild<AnalyticsOverview*>()->findChildren<StatCard*>();
        ASSERT_EQ(cards.size(), 4);
        // The second and third figures tell the arrangements apart: with four in a row they share
        // a top edge, with two to a row the third starts the next row.
        EXPECT_EQ(cards[1]->geometry().top() == cards[2]->geometry().top(), !twoColumn) << width;
        auto* overview = block.findChild<AnalyticsOverview*>();
        // Maps the bottom of the last figure into the card's coordinates. If the card kept its
        // one-row height, this point would lie below its edge.
        EXPECT_LE(cards[3]->mapTo(overview, QPoint(0, cards[3]->height())).y(), overview->height())
            << "the card grows to hold the second row: " << width;
    }
}

TEST_F(DashboardScreenTest, EachRoleSeesItsOwnBlocks) {
    struct Case {
        AppRole role;
        QString name;
        QString greeting;
        QString subtitle;
        bool ownAttendance;
        bool analytics;
    };
    // The greeting uses the first word of the name, so a single word such as "Ostrava" is used
    // whole. Only the agent has the own attendance card and only the super admin has the analytics
    // blocks.
    const Case cases[] = {
        {AppRole::superAdmin, "Renna Delcour", "Welcome back, Renna", "Floor overview", false, true},
        {AppRole::admin, "Ostrava", "Welcome back, Ostrava", "Floor overview", false, false},
        {AppRole::agent, "Ida Voss", "Welcome back, Ida", "Your line at a glance", true, false},
    };
    fillFloor();
    for (const Case& c : cases) {
        signInWith(c.role, c.name);
        openDashboard();
        const QStringList labels = labelTexts(screen);
        EXPECT_TRUE(labels.contains(c.greeting)) << c.name.toStdString();
        EXPECT_TRUE(labels.contains(c.subtitle)) << c.name.toStdString();
        EXPECT_TRUE(labels.contains(c.role.label())) << "the role's pill";
        EXPECT_EQ(card<AgentAttendanceCard>() != nullptr, c.ownAttendance) << c.name.toStdString();
        EXPECT_EQ(card<SuperAdminDashboard>() != nullptr, c.analytics) << c.name.toStdString();
        EXPECT_EQ(card<AttendanceOverview>() != nullptr, c.analytics) << c.name.toStdString();
        EXPECT_NE(card<DueCallbacksCard>(), nullptr) << c.name.toStdString();
        // Each role has four line cards. The super admin gets four more for calls and four for
        // bookings, which makes 12.
        EXPECT_EQ(screen->findChildren<StatCard*>().size(), c.analytics ? 12 : 4) << c.name.toStdString();
    }
    // The loop ended with the agent, so that screen is the one saved here. The admin has to be
    // signed in and opened again for the next picture.
    test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_agent"));
    signInWith(AppRole::admin);
    openDashboard();
    test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_admin"));
}

TEST_F(DashboardScreenTest, WithoutAProfileThePageIsEmpty) {
    // Signs in without a profile, which must leave the page without any label instead of showing a
    // greeting with no name.
    signIn(std::nullopt);
    openDashboard();
    EXPECT_TRUE(labelTexts(screen).isEmpty());
}

TEST_F(DashboardScreenTest, LineCardsFollowTheSoftphoneAndTheProfile) {
    // The last argument leaves out the assigned number, so the number card has to explain its
    // absence.
    signInWith(AppRole::admin, QStringLiteral("Renna Delcour"), false);
    openDashboard();
    auto* softphone = screen->findChild<StatCard*>(QStringLiteral("softphoneCard"));
    ASSERT_NE(softphone, nullptr);
    EXPECT_TRUE(labelTexts(softphone).contains("Ready"));
    EXPECT_TRUE(labelTexts(softphone).contains("Ready to place calls"));
    EXPECT_TRUE(labelTexts(screen).contains("None")) << "no assigned number";
    EXPECT_TRUE(labelTexts(screen).contains("Outbound only until a number is assigned"));
    EXPECT_TRUE(labelTexts(screen).contains("You are in the ring rotation"));
    EXPECT_TRUE(labelTexts(screen).contains("204"));

    setLine(SoftphoneLineState::Status::micDenied);
    // Compares pointers: a new status must update the existing card, not build another one. The
    // checks and the click below go on using the same pointer.
    ASSERT_EQ(screen->findChild<StatCard*>(QStringLiteral("softphoneCard")), softphone) << "changed in place";
    EXPECT_TRUE(labelTexts(softphone).contains("Microphone blocked"));
    EXPECT_TRUE(labelTexts(softphone).contains("Tap to open the dialer"));
    QTest::mouseClick(softphone, Qt::LeftButton);
    settle();
    EXPECT_EQ(router->currentLocation().path(), "/calling") << "whatever the status";

    // The screen is not opened again here, so the new texts prove that the cards follow a change
    // of profile by themselves.
    signInWith(AppRole::admin, QStringLiteral("Renna Delcour"), true);
    EXPECT_TRUE(labelTexts(screen).contains("(415) 555-2671"));
    EXPECT_TRUE(labelTexts(screen).contains("Inbound calls ring here"));

    // Kept from before the presence changes. The later comparison is of pointers and order, so
    // rebuilding even one card would fail it.
    const QList<StatCard*> cards = screen->findChildren<StatCard*>();
    signInAs(container->read(currentProfileProvider)->copyWith(AgentPresence::busy));
    EXPECT_TRUE(labelTexts(screen).contains("Busy"));
    EXPECT_TRUE(labelTexts(screen).contains("Inbound calls skip you"));
    EXPECT_FALSE(labelTexts(screen).contains("You are in the ring rotation"));
    EXPECT_EQ(screen->findChildren<StatCard*>(), cards) << "the cards follow the profile in place";
}

// "Available" puts nobody in the ring rotation whose softphone cannot ring.
TEST_F(DashboardScreenTest, ThePresenceCardSaysWhetherCallsCanRingHere) {
    using Status = SoftphoneLineState::Status;
    // The caption depends on both values. While the agent is available the state of the line
    // decides it, with a text of its own for reconnecting; once away, even a registered line does
    // not matter.
    const struct {
        AgentPresence presence;
        Status line;
        const char* caption;
    } cases[] = {
        {AgentPresence::available, Status::registered, "You are in the ring rotation"},
        {AgentPresence::available, Status::reconnecting, "Softphone reconnecting: inbound calls skip you until it is back"},
        {AgentPresence::available, Status::idle, "Softphone not connected: inbound calls skip you"},
        {AgentPresence::available, Status::failed, "Softphone not connected: inbound calls skip you"},
        {AgentPresence::away, Status::registered, "Inbound calls skip you"},
    };
    signInWith(AppRole::agent, QStringLiteral("Renna Delcour"), true);
    openDashboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Starts from the profile now signed in, so the name and number stay and only the presence
        // differs between cases.
        signInAs(container->read(currentProfileProvider)->copyWith(c.presence));
        setLine(c.line);
        auto* presence = screen->findChild<StatCard*>(QStringLiteral("presenceCard"));
        ASSERT_NE(presence, nullptr);
        EXPECT_TRUE(labelTexts(presence).contains(QString::fromUtf8(c.caption))) << labelTexts(presence).join(" | ").toStdString();
    }
}

TEST_F(DashboardScreenTest, TheOwnNumberShowsWholeOnOneLineBesideTheNavigationOfTheWindowSizesPeopleHave) {
    const struct {
        // A United States number is shown in its national form. The other two are expected exactly
        // as stored, and they are also the longer texts to fit on the line.
        QString number;
        QString shown;
    } numbers[] = {{"+16465550107", "(646) 555-0107"}, {"+6281234567890", "+6281234567890"},
                   {"+4915123456789", "+4915123456789"}};
    // The page's width in windows of 1280 and 1024 pixels beside the navigation.
    constexpr int kNavigation = 272;
    for (const auto& n : numbers) {
        // Takes the navigation's 272 pixels off each window, so the page is opened at widths of
        // 1008 and 752.
        for (const QSize size : {QSize(1280 - kNavigation, 720), QSize(1024 - kNavigation, 700)}) {
            const std::string what = n.shown.toStdString() + " at " + std::to_string(size.width());
            // Filled in by hand because signInWith has one fixed number, and this test needs a
            // different one each round.
            Profile::Fields fields;
            fields.id = QStringLiteral("me");
            fields.fullName = QStringLiteral("Renna Delcour");
            fields.role = AppRole::superAdmin;
            fields.presence = AgentPresence::available;
            fields.assignedNumberId = n.number;
            fields.phoneNumber = n.number;
            signInAs(Profile(fields));
            openDashboard(size.width(), size.height());
            ElidedLabel* value = nullptr;
            for (ElidedLabel* label : screen->findChildren<ElidedLabel*>()) {
                // Matches on the label's full text, so a cut number is still found here and is
                // then reported by isElided instead of as a missing label.
                if (label->text() == n.shown && label->isVisibleTo(screen)) {
                    value = label;
                }
            }
            ASSERT_NE(value, nullptr) << what;
            // Renders the label first, so that isElided is asked about a label painted at its
            // present size.
            value->grab();
            EXPECT_FALSE(value->isElided()) << what << ": cut at " << value->width() << " wide";
            test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_number_%1_%2").arg(n.number).arg(size.width()));
        }
    }
}

TEST_F(DashboardScreenTest, EachCardFailsAloneAndRetryLoadsIt) {
    fillFloor();
    signInWith(AppRole::superAdmin);
    const QString sources[] = {"calls", "bookings", "agents", "attendance"};
    for (const QString& source : sources) {
        failing = {source};
        // All four are invalidated each round, not just the failing one. A provider that kept its
        // value from the round before would never read failing, and the error would not appear.
        container->invalidate(dashboard::callsProvider);
        container->invalidate(dashboard::bookingsProvider);
        container->invalidate(dashboard::agentsProvider);
        container->invalidate(dashboard::attendanceTodayProvider);
        openDashboard();
        const auto errors = shown<DashboardLoadError>(screen);
        ASSERT_EQ(errors.size(), 1) << source.toStdString();
        EXPECT_TRUE(labelTexts(errors.first()).contains("This dashboard data could not be loaded."));
        // Calls and bookings each fill four statistic cards, so losing either leaves 8 of 12.
        // Agents and attendance have none, so their failure leaves the count at 12.
        EXPECT_EQ(shown<StatCard>(screen).size(), source == "calls" || source == "bookings" ? 8 : 12)
            << "the others show: " << source.toStdString();
        // Cleared before the click, because the retry loads again and would otherwise fail the
        // same way.
        failing.clear();
        errors.first()->findChild<QPushButton*>()->click();
        waitFor([this] { return shown<DashboardLoadError>(screen).isEmpty() && shown<Skeleton>(screen).isEmpty(); });
        settle();
        EXPECT_TRUE(shown<DashboardLoadError>(screen).isEmpty()) << source.toStdString();
        EXPECT_EQ(shown<StatCard>(screen).size(), 12) << source.toStdString();
    }
    test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_after_retry"));
}

TEST_F(DashboardScreenTest, OwnShiftCountsUpOnTheClockAndNeverGoesBelowZero) {
    // 65 seconds before the fixture's time, so the card has to begin at 0:01:05. The two advances
    // below add one second and then an hour, giving 0:01:06 and 1:01:06 without any waiting.
    ownSession = session(QStringLiteral("mine"), clock.now().addSecs(-65), std::nullopt);
    callbacks = {callback(QStringLiteral("c1"), -120, QStringLiteral("Noor Haddad"))};
    signInWith(AppRole::agent, QStringLiteral("Ida Voss"));
    openDashboard(1280, 900);
    auto* own = card<AgentAttendanceCard>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->elapsedText(), "0:01:05");
    EXPECT_TRUE(labelTexts(own).contains("Timed in"));
    test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_agent_open_session"));
    clock.advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(own->elapsedText(), "0:01:06");
    clock.advance(std::chrono::seconds(3600));
    settle();
    EXPECT_EQ(own->elapsedText(), "1:01:06");

    // The shift starts 90 seconds in the future, so the plain difference would be negative. The
    // card must hold at zero instead.
    ownSession = session(QStringLiteral("ahead"), clock.now().addSecs(90), std::nullopt);
    // The provider handed out a copy of the session, so the changed member is seen only after it
    // loads again.
    container->invalidate(currentSessionProvider);
    waitFor([own] { return own->elapsedText() == "0:00:00"; });
    EXPECT_EQ(own->elapsedText(), "0:00:00") << "a server clock ahead of ours";

    ownSession.reset();
    container->invalidate(currentSessionProvider);
    waitFor([own] { return own->findChild<QPushButton*>(QStringLiteral("timeIn")) != nullptr; });
    settle();
    EXPECT_TRUE(labelTexts(own).contains("Not timed in. Open My Attendance to start your shift."));
    ASSERT_NE(own->findChild<QPushButton*>(QStringLiteral("timeIn")), nullptr);
    own->findChild<QPushButton*>(QStringLiteral("timeIn"))->click();
    // The click changes the route and nothing else is expected of it: starting the shift is left
    // to the attendance page.
    EXPECT_EQ(router->currentLocation().path(), "/attendance") << "Time In only leads there";

    // A first read that fails says so in the card, with "Retry".
    failing = {QStringLiteral("session")};
    container->invalidate(currentSessionProvider);
    // Opens a new screen, so its card has nothing from before to keep and must show the full
    // error. On a card that already shows data, a failed reload gives only a thin line, which a
    // later test covers.
    openDashboard(1280, 900);
    own = card<AgentAttendanceCard>();
    ASSERT_EQ(shown<DashboardLoadError>(own).size(), 1);
    EXPECT_TRUE(labelTexts(own).contains("Attendance status could not be loaded."));
    failing.clear();
    shown<DashboardLoadError>(own).first()->findChild<QPushButton*>()->click();
    waitFor([own] { return shown<DashboardLoadError>(own).isEmpty() && shown<Skeleton>(own).isEmpty(); });
    settle();
    // ownSession is still empty from the step above, so a successful retry ends in the text for
    // somebody not timed in.
    EXPECT_TRUE(labelTexts(own).contains("Not timed in. Open My Attendance to start your shift."))
        << labelTexts(own).join("|").toStdString();
}

// The agent's own shift starts on the clock the attendance pages show it on, the company's, whatever the
// desk's zone, and says which.
TEST_F(DashboardScreenTest, TheShiftsStartIsOnTheCompanysClock) {
    // Set before the screen opens, because the fake backend answers the rules request from this
    // member and sends an empty list while it is null.
    attendanceRules = {{"time_zone", "Asia/Manila"}, {"day_start_hour", 0}, {"longest_session_minutes", 720}};
    ownSession = session(QStringLiteral("mine"), clock.now().addSecs(-65), std::nullopt);
    signInWith(AppRole::agent, QStringLiteral("Ida Voss"));
    openDashboard(1280, 900);
    auto* own = card<AgentAttendanceCard>();
    ASSERT_NE(own, nullptr);
    const QTimeZone manila("Asia/Manila");
    // Builds the expected text with an explicit zone, so the check holds whatever zone the machine
    // running it is in.
    const QString started = QStringLiteral("Started ") + Fmt::time(ownSession->timeIn, manila) + QStringLiteral(" · Asia/Manila");
    // The rules arrive in a request of their own, so the start may first be drawn without them.
    // The wait lasts until the text in the company's zone appears.
    waitFor([&] { return labelTexts(own).contains(started); });
    EXPECT_TRUE(labelTexts(own).contains(started)) << labelTexts(own).join(u'|').toStdString();
}

TEST_F(DashboardScreenTest, ACardKeepsWhatItShowsUnderAThinLineWhenAReloadFails) {
    fillFloor();
    ownSession = session(QStringLiteral("mine"), clock.now().addSecs(-65), std::nullopt);
    // The card and the reload are functions because the screen does not exist yet when the table
    // is written. The card is looked up only after openDashboard has run for that case.
    struct Case {
        QString source;
        AppRole role;
        std::function<QWidget*()> card;
        std::function<void()> reload;
    };
    // The "callbacks" case fails through an error reply from the fake backend, the other five
    // inside the replaced providers. The last case signs in as an agent, since only that role has
    // the own attendance card.
    const Case cases[] = {
        {"calls", AppRole::superAdmin, [this] { return card<AnalyticsOverview>(); },
         [this] { container->invalidate(dashboard::callsProvider); }},
        {"bookings", AppRole::superAdmin, [this] { return card<BookingAnalytics>(); },
         [this] { container->invalidate(dashboard::bookingsProvider); }},
        {"agents", AppRole::superAdmin, [this] { return card<AgentActivity>(); },
         [this] { container->invalidate(dashboard::agentsProvider); }},
        {"attendance", AppRole::superAdmin, [this] { return card<AttendanceOverview>(); },
         [this] { container->invalidate(dashboard::attendanceTodayProvider); }},
        {"callbacks", AppRole::superAdmin, [this] { return card<DueCallbacksCard>(); },
         [this] { container->invalidate(dueCallbacksProvider); }},
        {"session", AppRole::agent, [this] { return card<AgentAttendanceCard>(); },
         [this] { container->invalidate(currentSessionProvider); }},
    };
    for (const Case& c : cases) {
        const std::string source = c.source.toStdString();
        // Cleared before opening, so the first load succeeds and there is something on the card to
        // keep when the reload fails.
        failing.clear();
        signInWith(c.role);
        openDashboard(1280, 1500);
        QWidget* shownCard = c.card();
        ASSERT_NE(shownCard, nullptr) << source;
        // The labels before the failure are the measure for the rest: each must still be there
        // while the reload has failed, and the whole list must be the same again after Retry.
        const QStringList drawn = labelTexts(shownCard);
        EXPECT_TRUE(shown<ReloadFailureLine>(shownCard).isEmpty()) << source;

        failing = {c.source};
        // Reloads under the open screen, without opening it again, so the same card goes from its
        // loaded data to a failed reload.
        c.reload();
        waitFor([&] { return !shown<ReloadFailureLine>(shownCard).isEmpty(); });
        settle();
        const auto lines = shown<ReloadFailureLine>(shownCard);
        ASSERT_EQ(lines.size(), 1) << source;
        EXPECT_TRUE(lines.first()->text().startsWith("Could not refresh")) << source;
        EXPECT_TRUE(shown<DashboardLoadError>(shownCard).isEmpty()) << source;
        for (const QString& text : drawn) {
            EXPECT_TRUE(labelTexts(shownCard).contains(text)) << source << ": " << text.toStdString() << " stays";
        }
        if (c.source == "calls") {
            test::saveUiShot(window.get(), kShots, QStringLiteral("dashboard_reload_failed"));
        }

        failing.clear();
        lines.first()->findChild<QPushButton*>()->click();
        waitFor([&] { return shown<ReloadFailureLine>(shownCard).isEmpty(); });
        settle();
        EXPECT_TRUE(shown<ReloadFailureLine>(shownCard).isEmpty()) << source << ": Retry read it again";
        // Compares the full list in order, so neither the failure line nor a doubled label may
        // remain. Running times match as well, since the fixture's clock is not advanced in
        // between.
        EXPECT_EQ(labelTexts(shownCard), drawn) << source;
    }
}

}  // namespace

namespace {

TEST_F(DashboardScreenTest, TheRangeStartsAtMidnightTwentyNineCalendarDaysBackAndStays) {
    const QDateTime start = container->read(dashboard::rangeStartProvider);
    // Today and the 29 days before it make 30 calendar days. The days are counted on the date
    // before midnight is applied, so a change to or from summer time within the range cannot move
    // the start off midnight.
    EXPECT_EQ(start, QDateTime(clock.now().toLocalTime().date().addDays(-29), QTime(0, 0)));
    clock.advance(std::chrono::hours(48));
    // Two days later the provider still gives its first value: it is worked out once and not again
    // on each read.
    EXPECT_EQ(container->read(dashboard::rangeStartProvider), start) << "a later visit counts the same range";
}

}  // namespace
