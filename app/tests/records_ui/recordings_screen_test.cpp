/*
 * Covers the recordings list from the row the backend sends to the dialog a click opens. The tile
 * test needs no window: it turns Recording values into the texts of a row against a fixed clock.
 * The other tests set a backend reply, start the app in a role and wait for the screen to leave
 * its skeleton page. They then check the request that was sent, the rows and the visible texts.
 * Replies must be set before the step that asks for them, because the screen loads when it opens.
 */
#include "records_fixture.h"

#include "core/utils/phone/phone.h"
#include "features/calls/domain/recording.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "features/calls/presentation/recording_tile.h"
#include "features/calls/presentation/recording_tile_model.h"
#include "features/calls/presentation/recordings_screen.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace zelmo::test {
namespace {

// The ages and expiries in the tile test are measured from this moment.
const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);

// A "recordings" row with its call embedded as the backend sends it; `edit` changes it.
Json recordingRow(const QString& id, const std::function<void(Json&)>& edit = {}) {
    Json row = {{"id", id.toStdString()},
                {"call_log_id", "c-" + id.toStdString()},
                {"storage_path", "calls/" + id.toStdString() + ".mp3"},
                {"file_size", 524288},
                {"duration_seconds", 95},
                {"format", "mp3"},
                {"expires_at", "2026-06-01T00:00:00Z"},
                {"created_at", "2026-03-05T14:55:00Z"},
                {"call_logs",
                 {{"id", "c-" + id.toStdString()},
                  {"direction", "inbound"},
                  {"from_number", "+12125550101"},
                  {"to_number", "+12125550111"},
                  {"status", "completed"},
                  {"started_at", "2026-03-05T14:50:00Z"},
                  {"contact", {{"full_name", "Ada Lovelace"}}},
                  {"agent", {{"full_name", "Alex Agent"}}},
                  {"bookings", nullptr}}}};
    // The edit runs last, so it can overwrite or blank any default above.
    if (edit) {
        edit(row);
    }
    return row;
}

class RecordingsScreenTest : public RecordsFixture {
protected:
    RecordingsScreen* openWith(const Json& rows, AppRole role = AppRole::superAdmin) {
        replyJson(QStringLiteral("/rest/v1/recordings"), 200, rows);
        start(role);
        RecordingsScreen* screen = open<RecordingsScreen>();
        // The skeleton is shown while loading; any other page, be it list, empty state or error,
        // means the load has ended.
        EXPECT_TRUE(waitFor([&] { return screen->pages()->currentWidget() != screen->skeleton(); }));
        return screen;
    }
    void press(RecordingsScreen* screen, int row) {
        // The click goes to the viewport at the centre of the row, so it takes the same way
        // through the view as a user's click. The row has to be laid out and visible for this
        // rectangle to be valid.
        const QRect rect = screen->list()->visualRect(screen->model()->index(row));
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    static QStringList labels(const QWidget* widget) {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }
};

// Builds four recordings by changing one base value step by step and compares every text of the
// resulting tile.
TEST(RecordingTileTest, AvailabilityAndDetails) {
    ManualClock clock;
    clock.setNow(kNow);
    Recording stored;
    stored.id = QStringLiteral("r1");
    stored.storagePath = QStringLiteral("calls/r1.mp3");
    // 95 seconds are shown as 01:35, and the 524288 bytes below, divided by 1024, as 512 KB.
    stored.durationSeconds = 95;
    stored.fileSize = 524288;
    // Five minutes before the clock, hence "5m ago". toLocalTime() changes the time zone but not
    // the moment.
    stored.createdAt = kNow.addSecs(-5 * 60).toLocalTime();
    CallLog call;
    call.id = QStringLiteral("c1");
    call.direction = QStringLiteral("outbound");
    call.toNumber = QStringLiteral("+12125550101");
    // Only spaces: this must count as no name, otherwise the title would look empty.
    call.contactName = QStringLiteral("   ");
    call.agentName = QStringLiteral("Alex Agent");
    stored.call = call;
    const QString stored_number = QStringLiteral("+12125550101");  // a blank contact name shows the number as stored
    // The title has the number as stored, while the subtitle starts with this formatted one.
    const QString number = Phone::format(stored_number);

    Recording expired = stored;
    // The file is still recorded as stored, but its time ran out a day ago, so the tile is not
    // playable and says why in both subtitle and tooltip.
    expired.expiresAt = kNow.addDays(-1).toLocalTime();
    Recording unfetched = stored;
    // A missing file does not block playing: the row stays playable and its subtitle tells the
    // user that Play fetches it.
    unfetched.storagePath.reset();
    // Copied from the unfetched one, so it keeps length, size and the recovery hint. Without a
    // call there is no number, agent or direction, and without a creation time the age reads
    // "Never".
    Recording callless = unfetched;
    callless.call.reset();
    callless.createdAt.reset();

    struct Case {
        const char* name;
        Recording recording;
        QString title;
        // Empty when there is no call to take a direction from, which is different from false for
        // an outbound one.
        std::optional<bool> inbound;
        bool playable;
        QString subtitle;
        QString toolTip;
        QString age;
    };
    const QString recover = QStringLiteral("Click Play to recover the file from Telnyx");
    const QString deleted = QStringLiteral("Deleted after its retention period");
    const std::vector<Case> cases{
        {"stored", stored, stored_number, false, true, number + "  -  Alex Agent  -  01:35  -  512 KB", "Play", "5m ago"},
        {"expired", expired, stored_number, false, false, number + "  -  Alex Agent  -  01:35  -  512 KB  -  " + deleted, deleted,
         "5m ago"},
        {"not yet stored", unfetched, stored_number, false, true, number + "  -  Alex Agent  -  01:35  -  512 KB  -  " + recover,
         "Play", "5m ago"},
        {"without a call", callless, "Unknown call", std::nullopt, true, "01:35  -  512 KB  -  " + recover, "Play", "Never"},
    };
    for (const Case& c : cases) {
        const RecordingTile tile = RecordingTile::of(c.recording, clock);
        EXPECT_EQ(tile.title, c.title) << c.name;
        EXPECT_EQ(tile.inbound, c.inbound) << c.name;
        EXPECT_EQ(tile.playable, c.playable) << c.name;
        EXPECT_EQ(tile.subtitle, c.subtitle) << c.name;
        EXPECT_EQ(tile.playToolTip(), c.toolTip) << c.name;
        EXPECT_EQ(tile.age, c.age) << c.name;
    }
}

// A super admin hears everybody's calls; an admin, like an agent, only his own.
TEST_F(RecordingsScreenTest, ScopeFollowsTheRole) {
    for (const AppRole role : {AppRole(AppRole::superAdmin), AppRole(AppRole::admin)}) {
        // Forgets the requests of the previous role, so the query read below belongs to this one.
        transport->requests.clear();
        RecordingsScreen* screen = openWith(Json::array({recordingRow(QStringLiteral("r1"))}), role);
        const bool all = role == AppRole::superAdmin;
        EXPECT_TRUE(labels(screen).contains(all ? QStringLiteral("Call recordings across the platform")
                                                : QStringLiteral("Recordings of your own calls")))
            << role.wire().toStdString();
        const QString query = supabase::test::decodedQuery(transport->sentTo(QStringLiteral("/rest/v1/recordings")).back());
        // The user's own id must be in the query for an admin and absent for a super admin, so the
        // scope is asked of the backend and not just shown in the heading.
        EXPECT_EQ(query.contains(profileOf(role).id()), !all) << query.toStdString();
        EXPECT_EQ(screen->model()->rowCount(), 1);
    }
}

TEST_F(RecordingsScreenTest, OnlyPlayableRowsOpenThePlayer) {
    // Two rows that differ from the default in one field each: the first has expired, the second
    // has no stored file.
    RecordingsScreen* screen = openWith(Json::array({
        recordingRow(QStringLiteral("expired"), [](Json& row) { row["expires_at"] = "2026-03-04T15:00:00Z"; }),
        recordingRow(QStringLiteral("unfetched"), [](Json& row) { row["storage_path"] = nullptr; }),
    }));
    replyJson(QStringLiteral("/functions/v1/get-recording-url"), 200, {{"url", "https://files.test/unfetched.mp3"}});

    press(screen, 0);
    EXPECT_EQ(window->findChild<RecordingPlayerDialog*>(), nullptr);
    // No dialog is not enough; the click on the expired row must not ask for a link either.
    EXPECT_EQ(requestsTo(QStringLiteral("get-recording-url")), 0);

    press(screen, 1);
    auto* dialog = window->findChild<RecordingPlayerDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return !dialog->isLoading(); }));
    const Json body = Json::parse(transport->sentTo(QStringLiteral("get-recording-url")).front().body.toStdString());
    // The comparison is with the whole object, so the request may carry the recording's id and
    // nothing else.
    EXPECT_EQ(body, Json({{"recording_id", "unfetched"}}));
    // The dialog takes its title from the contact's name in the embedded call.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ada Lovelace"));
    dialog->reject();
}

TEST_F(RecordingsScreenTest, FailedLoadOffersTryAgain) {
    replyJson(QStringLiteral("/rest/v1/recordings"), 500, {{"message", "boom"}, {"code", "XX000"}});
    start();
    RecordingsScreen* screen = open<RecordingsScreen>();
    ASSERT_TRUE(waitFor([&] { return screen->errorState() != nullptr; }));
    EXPECT_TRUE(labels(screen->errorState()).contains(QStringLiteral("Something went wrong")));

    // Replaces the failing reply before the click; the retry would otherwise fail again. An empty
    // array leads to the empty state, not to the list.
    replyJson(QStringLiteral("/rest/v1/recordings"), 200, Json::array());
    QPushButton* retry = screen->errorState()->findChild<QPushButton*>();
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitFor([&] { return screen->pages()->currentWidget() == screen->emptyState(); }));
    EXPECT_TRUE(labels(screen->emptyState()).contains(QStringLiteral("No recordings")));
    // One request for the opening and one for the click: the failed load was not repeated on its
    // own.
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/recordings")), 2);
}

// The search reloads the list and is still there when the page opens again.
TEST_F(RecordingsScreenTest, SearchOutlivesThePage) {
    RecordingsScreen* screen = openWith(Json::array({recordingRow(QStringLiteral("r1"))}));
    screen->searchField()->setText(QStringLiteral("alex"));
    // The opening made the first request, so the second one comes from the changed text.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/rest/v1/recordings")) == 2; }));
    ASSERT_TRUE(waitFor([&] { return screen->model()->rowCount() == 1; }));

    // The field must show the text without it being typed again, so the search cannot be lost with
    // the first opening.
    RecordingsScreen* again = open<RecordingsScreen>();
    EXPECT_EQ(again->searchField()->text(), QStringLiteral("alex"));
}

}  // namespace
}  // namespace zelmo::test
