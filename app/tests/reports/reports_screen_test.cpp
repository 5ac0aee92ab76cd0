/*
 * Drives the whole reports page, from its widgets through the repository's requests to a scripted
 * transport and back, and checks what a user would read. Tests put rows or failing tables into the
 * fixture before opening the page; the transport handler looks at both on each request, so a later
 * change shows up at the next load. Saving a file and opening a folder go over a linked pair of
 * messengers to a real file saver plugin and a recording launcher. Some tests also save pictures
 * of the window.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/reports/presentation/agent_card.h"
#include "features/reports/presentation/booking_card.h"
#include "features/reports/presentation/call_volume_card.h"
#include "features/reports/presentation/call_volume_chart.h"
#include "features/reports/presentation/category_bar.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/reports_screen_providers.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/url_launcher_client.h"
#include "platform/file_saver_client.h"
#include "plugins/file_saver_plugin.h"
#include "shared/providers/file_saver_provider.h"
#include "shared/providers/url_launcher_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/skeleton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace zelmo;

namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/admin");

// The reports page on a backend that answers with the rows the test sets, and a file saver writing
// into a folder of the test's own.
class ReportsScreenTest : public test::ScreenFixture {
protected:
    // The messengers are linked first, since the clients talk on the app side and the plugins
    // answer on the platform side. The container with both clients comes before the router and the
    // sign-in, so the page finds the overrides when it is built.
    ReportsScreenTest() {
        engine::BinaryMessenger::link(app, platform);
        saverPlugin = std::make_unique<plugins::FileSaverPlugin>(platform, QDir(downloads.path()));
        saver = std::make_unique<FileSaverClient>(app);
        launcherPlugin = std::make_unique<engine::MethodChannel>(platform, QStringLiteral("zelmo/url_launcher"));
        // Stands in for the system's launcher: it notes the address and reports success, so no
        // folder really opens.
        launcherPlugin->setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
            launched.append(QUrl(call.argument(QStringLiteral("url")).toString()));
            co_return true;
        });
        launcher = std::make_unique<UrlLauncherClient>(app);
        // A failing table wins over its rows. The table name is the last part of the path, and a
        // table without rows answers with an empty list, so a test sets only the tables it cares
        // about.
        transport->handler = [this](const supabase::HttpRequest& request) {
            const QString path = request.url.path();
            for (const QString& table : failing) {
                if (path.endsWith(table)) {
                    return supabase::test::jsonReply(500, {{"message", "The reports are resting."}});
                }
            }
            const QString table = path.section(QLatin1Char('/'), -1);
            return supabase::test::jsonReply(200, rows.contains(table.toStdString()) ? rows[table.toStdString()]
                                                                                      : Json::array());
        };
        startContainer({state::overrideWithValue(fileSaverProvider, saver.get()),
                        state::overrideWithValue(urlLauncherProvider, launcher.get())});
        startRouter({QStringLiteral("/reports")}, QStringLiteral("/reports"));
        signIn(AppRole::superAdmin);
    }
    // Runs before the members below are destroyed, so the page is closed while the saver and
    // launcher it was given still exist.
    ~ReportsScreenTest() override { closeScreen(); }

    // Calls today: 10 inbound and 6 outbound, 5 of them talked on.
    void callsToday() {
        Json calls = Json::array();
        for (int n = 0; n < 16; ++n) {
            // Five calls of 20 seconds make 100 seconds of talk. The start comes from the
            // fixture's clock, so the calls fall on the last day of the range.
            calls.push_back({{"id", std::to_string(n)}, {"direction", n < 10 ? "inbound" : "outbound"},
                             {"status", "completed"}, {"talk_time_seconds", n < 5 ? 20 : 0},
                             {"started_at", clock.now().toUTC().toString(Qt::ISODate).toStdString()},
                             {"user_id", "u1"}});
        }
        rows["call_logs"] = calls;
    }

    // Waits until the call and agent cards have replaced their skeletons. The bookings card is not
    // waited for here, so a test about its later states waits for it itself.
    ReportsScreen* openReports(int width = 1280) {
        screen = open<ReportsScreen>(width, 1000);
        waitFor([this] { return !screen->callVolume()->body()->inherits("zelmo::Skeleton") &&
                                !screen->agents()->body()->inherits("zelmo::Skeleton"); });
        settle();
        return screen;
    }

    // Gives an empty string while the card has no summary label, so a comparison fails without a
    // crash.
    QString summary() const {
        const auto* label = screen->callVolume()->findChild<QLabel*>(QStringLiteral("callSummary"));
        return label ? label->text() : QString();
    }

    // Members are destroyed in reverse order: the clients and plugins go before the folder and the
    // messengers they use.
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    QTemporaryDir downloads;
    std::unique_ptr<plugins::FileSaverPlugin> saverPlugin;
    std::unique_ptr<FileSaverClient> saver;
    std::unique_ptr<engine::MethodChannel> launcherPlugin;
    std::unique_ptr<UrlLauncherClient> launcher;
    QList<QUrl> launched;
    Json rows = Json::object();
    QStringList failing;
    ReportsScreen* screen = nullptr;
};

TEST_F(ReportsScreenTest, ThirtyDaysAtFirstWithTheTotalsOfTheCallsBookingsAndAgents) {
    callsToday();
    Json bookings = Json::array();
    // Three confirmed, one rejected and 26 pending, spread over 12 categories, all belonging to
    // the one agent.
    for (int n = 0; n < 30; ++n) {
        const char* status = n < 3 ? "confirmed" : n == 3 ? "rejected" : "pending";
        bookings.push_back({{"id", std::to_string(n)}, {"booking_status", status}, {"agent_id", "u1"},
                            {"booking_categories", {{"name", "Category " + std::to_string(n % 12)}}}});
    }
    rows["bookings"] = bookings;
    rows["profiles"] = Json::array({{{"id", "u1"}, {"full_name", "Ana Reyes"}}});
    rows["leads"] = Json::array({{{"id", "l1"}, {"assigned_agent_id", "u1"}, {"call_status", "called"}}});
    openReports();

    EXPECT_EQ(screen->rangeSwitch()->currentIndex(), 1) << "Last 30 days";
    CallVolumeChart* chart = screen->callVolume()->chart();
    ASSERT_NE(chart, nullptr);
    // Labels stand at days 0, 5, 10, 15, 20 and 25.
    EXPECT_EQ(chart->dayLabels().size(), 6) << "every fifth of 30 days";
    // The range includes today, so 30 days begin 29 days back. Month and day have no leading
    // zeros.
    EXPECT_EQ(chart->dayLabels().first(),
              QStringLiteral("%1/%2").arg(clock.now().date().addDays(-29).month()).arg(clock.now().date().addDays(-29).day()));
    // 5 of 16 is 31.25%, shown as 31%.
    EXPECT_EQ(summary(), "16 calls  -  5 answered  (31%)");
    EXPECT_TRUE(labelTexts(screen->callVolume()).contains("Inbound (10)"));
    EXPECT_TRUE(labelTexts(screen->callVolume()).contains("Outbound (6)"));

    // Pending bookings are left out of the rate: 3 confirmed of 4 decided.
    EXPECT_TRUE(labelTexts(screen->bookings()).contains("75% of decided"));
    EXPECT_EQ(screen->bookings()->findChildren<CategoryBar*>().size(), BookingCard::kMaxBars) << "8 bars of 12";

    ASSERT_NE(screen->agents()->table(), nullptr);
    const DataRow& agent = screen->agents()->table()->model()->row(0);
    EXPECT_EQ(agent.cells[0].text, "Ana Reyes");
    EXPECT_EQ(agent.cells[1].text, "16");
    // The 100 seconds of talk, as minutes and seconds.
    EXPECT_EQ(agent.cells[2].text, "01:40");
    // The confirmed bookings, 3 out of the agent's 30.
    EXPECT_EQ(agent.cells[5].text, "3");
    test::saveUiShot(window.get(), kShots, QStringLiteral("reports_30_days"));
}

TEST_F(ReportsScreenTest, LabelStepsFollowTheRangeAndTheChoiceIsKept) {
    const std::pair<int, int> steps[] = {{7, 2}, {30, 5}, {90, 15}};
    for (const auto& [days, step] : steps) {
        EXPECT_EQ(CallVolumeChart::labelStep(days), step) << days;
    }
    callsToday();
    openReports();
    screen->rangeSwitch()->part(0)->click();
    // The old chart may still be there, or none at all while loading, so the wait is for the label
    // count of the new range: days 0, 2, 4 and 6.
    waitFor([this] { return screen->callVolume()->chart() && screen->callVolume()->chart()->dayLabels().size() == 4; });
    EXPECT_EQ(screen->callVolume()->chart()->dayLabels().size(), 4) << "7 days, every second";
    // The request carries its lower time bound exactly once.
    EXPECT_EQ(lastQuery(QStringLiteral("/call_logs")).count(QStringLiteral("started_at=gte.")), 1);

    // Closing destroys the first page's state, so the second can only know the choice from
    // somewhere outside the widgets.
    closeScreen();
    openReports();
    EXPECT_EQ(screen->rangeSwitch()->currentIndex(), 0) << "the range outlives the page";
}

TEST_F(ReportsScreenTest, TheCsvHoldsEveryDayAndAnEmptyListSavesNothing) {
    openReports();
    EXPECT_TRUE(labelTexts(screen->callVolume()).contains("No calls in this period"));
    screen->callVolume()->exportButton()->click();
    ASSERT_TRUE(waitFor([this] { return !QDir(downloads.path()).entryList(QDir::Files).isEmpty(); }));
    const QStringList files = QDir(downloads.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first(), QStringLiteral("call-volume-%1.csv").arg(clock.now().date().toString(Qt::ISODate)));
    QFile file(QDir(downloads.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file opens with the UTF-8 byte order mark. The literal is split after it because D and a
    // are hex digits and would otherwise be read as part of the last escape.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Date,Inbound,Outbound,Answered,Total\r\n"));
    // A header and 30 days make 31 lines, with breaks only between them, so 30 breaks and none at
    // the end.
    EXPECT_EQ(bytes.count("\r\n"), 30) << "31 lines";
    EXPECT_FALSE(bytes.endsWith("\n"));
    EXPECT_TRUE(bytes.endsWith(clock.now().date().toString(Qt::ISODate).toUtf8() + ",0,0,0,0"));

    // The toast says where the file went and opens that folder.
    ASSERT_FALSE(toasts().isEmpty());
    ToastBar* saved = toasts().last();
    EXPECT_EQ(saved->message(), QStringLiteral("Call volume exported to %1 in %2.").arg(files.first(), QDir(downloads.path()).dirName()));
    ASSERT_NE(saved->actionButton(), nullptr);
    EXPECT_EQ(saved->actionButton()->text(), QStringLiteral("Open folder"));
    saved->actionButton()->click();
    // The click reaches the launcher through the messengers, so the address arrives later and not
    // within click().
    ASSERT_TRUE(waitFor([this] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(QDir(downloads.path()).absolutePath())});

    // Awaits the export itself, so the folder can be checked at once for a second file.
    QCoro::waitFor(screen->callVolume()->exportCsv({}));
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files).size(), 1) << "nothing for no days";
    test::saveUiShot(window.get(), kShots, QStringLiteral("reports_empty_range"));
}

TEST_F(ReportsScreenTest, AFailedCardShowsItsErrorAloneAndTriesAgain) {
    callsToday();
    failing = {QStringLiteral("/bookings")};
    openReports();
    // This card is outside what openReports() waits for, and its error replaces the whole body.
    waitFor([this] { return screen->bookings()->body()->inherits("zelmo::EmptyState"); });
    EXPECT_TRUE(labelTexts(screen->bookings()).contains("Something went wrong")) << labelTexts(screen->bookings()).join(QLatin1Char('|')).toStdString();
    EXPECT_NE(screen->callVolume()->chart(), nullptr) << "the other cards are unaffected";
    test::saveUiShot(window.get(), kShots, QStringLiteral("reports_failed_card"));

    // Must come before the click, because the retry's request would otherwise meet the same 500.
    failing.clear();
    for (QPushButton* button : screen->bookings()->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Try again")) {
            button->click();
            // The click starts a reload that can replace the card's buttons, so the loop must not
            // go on through the list.
            break;
        }
    }
    // With no bookings set, the retry gets an empty list; this text shows that the load succeeded
    // and the error is gone.
    ASSERT_TRUE(waitFor([this] { return labelTexts(screen->bookings()).contains("No bookings in this period"); }));
}

}  // namespace
