/*
 * Draws the leads page in its main states and saves the pictures under the leads folder of the
 * shots directory. The fixture class fills the fake server with nine varied leads, and each test
 * brings the page into one state, asserts that the state was reached, and saves the window, a
 * dialog, or the window with a menu painted over it. The theme belongs to the whole application,
 * so a test that changes it relies on the destructor to put the light one back.
 */
#include "../widgets/ui_shot.h"
#include "leads_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/leads/presentation/lead_notes_dialog.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/lead_table_delegate.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

using namespace zelmo;
using test::LeadRow;

namespace {

// Renders the leads page for people to look at. The checks only make sure there was something real
// to draw.
class LeadsShotsTest : public test::LeadsUiFixture {
protected:
    LeadsShotsTest() {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        const QDateTime now = clock.now();
        const char* statuses[] = {"new", "called", "no_answer", "voicemail", "callback", "booked", "dnc", "new", "called"};
        const char* names[] = {"Ada Lovelace", "Grace Hopper", "", "Alan Turing", "Edsger Dijkstra", "Barbara Liskov",
                               "Donald Knuth", "Margaret Hamilton", "Ken Thompson"};
        const char* companies[] = {"Analytical Engines", "", "Compilers Inc", "", "Structured Ltd", "", "TeX Works",
                                   "Apollo Guidance", ""};
        // Each array above has nine entries, one for each row, so a new row needs an entry in all
        // three. An empty text stands for a missing value.
        for (int n = 0; n < 9; ++n) {
            LeadRow row{.id = QStringLiteral("l%1").arg(n), .status = QString::fromLatin1(statuses[n])};
            row.name = *names[n] ? std::optional(QString::fromLatin1(names[n])) : std::nullopt;
            // The last four digits are padded with zeros: row 0 gives 0100 and row 8 gives 100 +
            // 56, so 0156.
            row.phone = QStringLiteral("+1212555%1").arg(100 + n * 7, 4, 10, QChar(u'0'));
            if (*companies[n]) {
                row.company = QString::fromLatin1(companies[n]);
            }
            row.batch = n % 2 ? QStringLiteral("March list") : QStringLiteral("Webinar signups");
            // Rows 2, 5 and 8 have no agent; the others alternate between the two names.
            row.agent = n % 3 == 2 ? std::nullopt : std::optional(n % 2 ? QStringLiteral("Ben Agent") : QStringLiteral("Cleo Closer"));
            row.attempts = n % 4;
            // Only a lead with tries has a last attempt, each row an hour older than the one
            // before: row 1 was tried two hours ago, row 7 eight.
            if (row.attempts > 0) {
                row.lastAttemptAt = now.addSecs(-3600 * (n + 1));
            }
            // One callback is half an hour overdue (row 4) and one is two hours ahead (row 1), so
            // both kinds are in the picture.
            if (n == 4 || n == 1) {
                row.callbackAt = now.addSecs(n == 4 ? -1800 : 7200);
            }
            if (n == 0 || n == 3) {
                row.notes = QStringLiteral("Asked for a call next week");
                row.extra = Json::parse(R"({"Zip": "10001", "Interest": "Solar panels", "Budget": "$12,000", "Source": "Webinar"})");
            }
            row.contactIsDnc = n == 8;
            row.smsOptedOut = n == 2;
            leadRows.push_back(row.toJson());
        }
        batchRows = Json::array({Json{{"id", "b1"}, {"name", "March list"}}, Json{{"id", "b2"}, {"name", "Webinar signups"}}});
    }
    // Runs even when an assertion ends a test early, so a dark theme does not carry over into the
    // next test.
    ~LeadsShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/leads"); }

    // Settles first, so that pending replies and repaints are in the picture.
    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }

    // The window with a popup drawn at `at` (window coordinates): popups are windows of their own,
    // which a grab of the page leaves out, and the offscreen screen is smaller than the window.
    void saveWithPopup(QWidget* popup, const QPoint& at, const QString& name) {
        settle();
        QPixmap shot = window->grab();
        QPainter painter(&shot);
        painter.drawPixmap(at, popup->grab());
        // The painter has to let go of the pixmap before it is handed on to the label.
        painter.end();
        QLabel composed;
        composed.setPixmap(shot);
        // The pixmap's size is in device pixels and a widget's is not: at a ratio of 2, a shot
        // 2560 wide belongs in a label 1280 wide.
        composed.resize(shot.size() / shot.devicePixelRatio());
        test::saveUiShot(&composed, folder(), name);
    }
};

TEST_F(LeadsShotsTest, AgentWithTheOutcomeMenuOpen) {
    // Set before the page opens, since the provider takes whatever opener is here when it is
    // built. This one returns false at once and shows no window.
    bookingForm = [](QWidget*, std::optional<BookingPrefill>) -> QCoro::Task<bool> { co_return false; };
    open(1280, 800);
    line->setReady(true);
    settle();
    ASSERT_EQ(dataTable()->page(), DataTable::Page::rows);
    clickOutcome(QStringLiteral("l2"));
    QMenu* menu = outcomeMenu();
    ASSERT_NE(menu, nullptr);
    QTableView* view = dataTable()->view();
    const QModelIndex index = dataTable()->model()->index(rowOf(QStringLiteral("l2")), leadTable()->outcomeColumn());
    auto* delegate = qobject_cast<LeadTableDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The picker is painted by the delegate and is not a widget, so its place is asked of the
    // delegate, in viewport coordinates. The menu goes two pixels below it.
    const QPoint below = delegate->pickerRect(view->visualRect(index), index).bottomLeft() + QPoint(0, 2);
    saveWithPopup(menu, view->viewport()->mapTo(window.get(), below), QStringLiteral("agent_outcome_menu"));
    menu->close();
}

TEST_F(LeadsShotsTest, AdminLightAndDark) {
    signIn(AppRole::admin);
    open(1280, 800);
    ASSERT_EQ(dataTable()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("admin"));
    // Applied to the open page, so the second picture shows the same rows in the other theme.
    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("admin_dark"));
}

TEST_F(LeadsShotsTest, PhoneWidth) {
    open(390, 800);
    ASSERT_EQ(dataTable()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("agent_phone"));
}

TEST_F(LeadsShotsTest, NotesDialogWithExtraData) {
    open(1280, 800);
    // l3 is one of the two rows with notes and sheet data, so the dialog has a box for that data
    // to draw.
    clickAction(QStringLiteral("l3"), QLatin1String(LeadTable::kNotesAction));
    auto* notes = window->findChild<LeadNotesDialog*>();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->sheetBox(), nullptr);
    save(notes, QStringLiteral("notes_dialog"));
    notes->cancelButton()->click();
}

TEST_F(LeadsShotsTest, LoadingEmptyAndFailedLists) {
    signIn(AppRole::admin);
    leadRows = Json::array();
    transport->clock = &clock;
    // Holds the reply until the clock is moved on, which leaves time to save the loading state.
    transport->latency = std::chrono::seconds(1);
    open(1280, 700);
    ASSERT_EQ(dataTable()->page(), DataTable::Page::loading);
    save(window.get(), QStringLiteral("admin_loading"));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() != DataTable::Page::loading; }));
    transport->latency = std::chrono::milliseconds(0);
    ASSERT_EQ(dataTable()->page(), DataTable::Page::empty);
    save(window.get(), QStringLiteral("admin_empty"));
    unreachable = {QStringLiteral("/leads")};
    // Another user has no list from before, so the failed read shows its message and does not
    // leave the earlier state standing.
    signIn(AppRole::agent, QStringLiteral("u-other"));
    ASSERT_TRUE(waitFor([this] { return dataTable()->page() == DataTable::Page::error; }));
    save(window.get(), QStringLiteral("agent_error"));
}

}  // namespace
