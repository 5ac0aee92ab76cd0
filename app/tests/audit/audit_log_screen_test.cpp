/*
 * Drives the audit page and its detail dialog over a fake transport and compares the visible texts
 * and the request queries. The fixture's handler answers from two shared fields, the rows and a
 * failure switch, and reads them at each request, so a test changes the next answer by setting
 * them before it opens, refreshes or retries. Opening the log waits for loading to end; the table
 * model then supplies the cell texts, and activating a row by its id leads to the dialog. The main
 * states are also saved as screenshots.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "features/audit/presentation/audit_detail_dialog.h"
#include "features/audit/presentation/audit_log_screen.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPushButton>

using namespace zelmo;

namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/admin");
// PostgREST's "user:profiles(...)" embeds the related profile under the key "user", the same key
// that entry() fills in.
const QString kSelect = QStringLiteral(
    "select=id,action,entity_type,entity_id,old_value,new_value,ip_address,user_agent,created_at,"
    "user:profiles(full_name,email)");
// Every entry, a page at a time.
const QString kOrder = QStringLiteral("&order=created_at.desc.nullslast,id.desc.nullslast&limit=1000&offset=0");

// The audit log on a backend that answers with the rows the test sets.
class AuditLogScreenTest : public test::ScreenFixture {
protected:
    AuditLogScreenTest() {
        // The handler looks at failing and rows when a request arrives, not when it is installed,
        // so it may be set up before rows has a value.
        transport->handler = [this](const supabase::HttpRequest&) {
            if (failing) {
                return supabase::test::jsonReply(500, {{"message", "boom"}});
            }
            return supabase::test::jsonReply(200, rows);
        };
        startContainer({});
        startRouter({QStringLiteral("/audit")}, QStringLiteral("/audit"));
        signIn(AppRole::superAdmin);
        // Each row covers one case: a1 differs in host but not in port, a2 has no old value, a3
        // has equal values and no user, and a4 goes from null to false. Their order here is the
        // order the table must show.
        rows = Json::array({
            entry("a1", "update_smtp_settings", "settings", {{"port", 587}, {"host", "old.example.com"}},
                  {{"port", 587}, {"host", "smtp.example.com"}}),
            entry("a2", "delete_contact", "contact", nullptr, {{"full_name", "Ana Reyes"}, {"is_dnc", false}}),
            entry("a3", "sync_numbers", "phone_number", {{"added", 2}}, {{"added", 2}}, false),
            entry("a4", "attendance_correction", "attendance", {{"time_out", nullptr}}, {{"time_out", false}}),
        });
    }
    // Closed here, while rows and failing still exist, because the transport's handler reads both.
    ~AuditLogScreenTest() override { closeScreen(); }

    // Builds one row in the shape that kSelect asks for. The time is one hour before the fixture's
    // clock, which the page shows as "1h ago". With byUser false the address and the user stay
    // null, as for an action of the system.
    Json entry(const char* id, const char* action, const char* area, Json before, Json after, bool byUser = true) {
        Json row = {{"id", id}, {"action", action}, {"entity_type", area}, {"entity_id", "rec-1"},
                    {"old_value", std::move(before)}, {"new_value", std::move(after)}, {"ip_address", nullptr},
                    {"user_agent", nullptr},
                    {"created_at", clock.now().addSecs(-3600).toUTC().toString(Qt::ISODate).toStdString()},
                    {"user", nullptr}};
        if (byUser) {
            row["ip_address"] = "10.0.0.7";
            row["user"] = {{"full_name", "Sam Super"}, {"email", "sam@example.com"}};
        }
        return row;
    }

    // The wait ends on rows, on an empty page and on an error alike, so tests of each outcome can
    // share it. Its result is not checked here; the caller's expectations report a page that is
    // still loading.
    AuditLogScreen* openLog(int width = 1280) {
        screen = open<AuditLogScreen>(width, 800);
        waitFor([this] { return screen->table()->page() != DataTable::Page::loading; });
        return screen;
    }

    // Reads the main text of one cell per row, top to bottom. It uses the screen member, so
    // openLog() has to come first.
    QStringList column(int index) const {
        QStringList texts;
        const DataTableModel* model = screen->table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->row(row).cells[index].text);
        }
        return texts;
    }

    AuditDetailDialog* openDetail(const QString& id) {
        AuditDetailDialog* dialog = nullptr;
        QObject::connect(screen, &AuditLogScreen::detailOpened, screen,
                         [&](QWidget* opened) { dialog = qobject_cast<AuditDetailDialog*>(opened); });
        // Emits the table's signal directly instead of sending mouse events, then lets the event
        // loop run so that the screen can answer it.
        emit screen->table()->rowActivated(id);
        settle();
        return dialog;
    }

    Json rows;
    // While true, each request gets status 500 with the message "boom", whatever rows holds.
    bool failing = false;
    AuditLogScreen* screen = nullptr;
};

TEST_F(AuditLogScreenTest, ListsTheNewestEntriesWithWhoAndTheSensitiveMark) {
    openLog();
    // With no filter set, the query is the bare column list followed by the order and the page
    // limits.
    EXPECT_EQ(lastQuery(QStringLiteral("/audit_logs")), kSelect + kOrder);
    EXPECT_EQ(column(0), (QStringList{"Update smtp settings", "Delete contact", "Sync numbers", "Attendance correction"}));
    EXPECT_EQ(column(2), (QStringList{"Sam Super", "Sam Super", "System", "Sam Super"}));
    EXPECT_EQ(column(3), (QStringList{"10.0.0.7", "10.0.0.7", "--", "10.0.0.7"}));
    EXPECT_EQ(column(4).first(), "1h ago");
    const DataTableModel* model = screen->table()->model();
    // The mark is an action inside the first cell: update_smtp_settings carries one,
    // delete_contact in the next row has none.
    EXPECT_EQ(model->row(0).cells[0].actions.size(), 1) << "sensitive: marked";
    EXPECT_EQ(model->row(0).cells[0].actions.first().toolTip, "Sensitive action");
    EXPECT_TRUE(model->row(1).cells[0].actions.isEmpty());
    test::saveUiShot(window.get(), kShots, QStringLiteral("audit_list"));
}

TEST_F(AuditLogScreenTest, FiltersGoToTheQueryAndSensitiveOnlyNarrowsOnTheClient) {
    openLog();
    struct Case {
        const char* search;
        int area;  // index in the drop-down; 0 is "Everything"
        const char* query;
    };
    // A search of blanks adds no filter, and " correction " is trimmed before it is put between
    // the wildcards. The third case clears the search again, so the area filter stands alone in
    // the query.
    const Case cases[] = {
        {"   ", 0, ""},
        {" correction ", 0, "&action=ilike.%correction%"},
        {"", 7, "&entity_type=eq.attendance"},
    };
    for (const Case& c : cases) {
        screen->search()->input()->setText(QString::fromUtf8(c.search));
        choose(screen->area(), c.area);
        // The previous rows may still be showing at this point, and the wait below would then pass
        // at once; settling first gives the new filter time to start its request.
        settle();
        waitFor([this] { return screen->table()->page() != DataTable::Page::loading; });
        EXPECT_EQ(lastQuery(QStringLiteral("/audit_logs")), kSelect + QString::fromUtf8(c.query) + kOrder) << c.search;
    }
    // Both filters go back to neutral, so that the sensitive switch is tested on the full list.
    choose(screen->area(), 0);
    screen->search()->input()->clear();

    screen->sensitiveOnly()->click();
    // Of the four rows only a1 and a4 are sensitive, so the count falls to two.
    waitFor([this] { return column(0).size() == 2; });
    EXPECT_EQ(column(0), (QStringList{"Update smtp settings", "Attendance correction"}));
    EXPECT_EQ(lastQuery(QStringLiteral("/audit_logs")), kSelect + kOrder) << "sensitive ones are picked from every entry read";

    // Keeps delete_contact and sync_numbers, neither of them sensitive. The switch is still on, so
    // the refreshed page has nothing to show although two rows arrive.
    rows = Json::array({rows[1], rows[2]});
    // Takes the first push button found below the screen, so the test depends on the order in
    // which the screen's buttons are created.
    screen->findChild<QPushButton*>()->click();  // "Refresh"
    waitFor([this] { return screen->table()->page() == DataTable::Page::empty; });
    EXPECT_EQ(screen->table()->page(), DataTable::Page::empty) << "no sensitive entry among them";
    test::saveUiShot(window.get(), kShots, QStringLiteral("audit_empty"));
}

TEST_F(AuditLogScreenTest, TheDetailShowsWhoAndWhatChanged) {
    openLog();
    struct Case {
        const char* id;
        QStringList expected;  // in order, among the shown texts
        QStringList absent;
    };
    // In a1 the port is 587 on both sides and must not appear. With no old value a2 is headed
    // DETAILS and has no arrow. Equal values in a3 give the sentence about no changes, and its
    // missing user drops Email and IP. In a4 null reads "Not set" while false reads "No", so the
    // two stay distinct.
    const Case cases[] = {
        {"a1", {"Who", "Sam Super", "Email", "sam@example.com", "CHANGES", "Host", "old.example.com", "\u2192",
                "smtp.example.com"}, {"Port"}},
        {"a2", {"DETAILS", "Full name", "Ana Reyes", "Is dnc", "No"}, {"\u2192"}},
        {"a3", {"Who", "System", "CHANGES", "No field changes recorded."}, {"Email", "IP"}},
        {"a4", {"Time out", "Not set", "\u2192", "No"}, {}},
    };
    for (const Case& c : cases) {
        AuditDetailDialog* dialog = openDetail(QString::fromLatin1(c.id));
        ASSERT_NE(dialog, nullptr) << c.id;
        const QStringList shown = dialog->shownTexts();
        // Each search starts behind the previous match, which checks the order and makes a
        // repeated text need a second occurrence. After a miss the position stays where it was, so
        // one missing text does not make the later ones fail too.
        qsizetype from = 0;
        for (const QString& text : c.expected) {
            const qsizetype at = shown.indexOf(text, from);
            EXPECT_GE(at, 0) << c.id << ": " << text.toStdString() << " in " << shown.join('|').toStdString();
            from = at < 0 ? from : at + 1;
        }
        for (const QString& text : c.absent) {
            EXPECT_FALSE(shown.contains(text)) << c.id << ": " << text.toStdString();
        }
        if (QString::fromLatin1(c.id) == QLatin1String("a1") || QString::fromLatin1(c.id) == QLatin1String("a2")) {
            test::saveUiShot(dialog, kShots, QStringLiteral("audit_detail_") + QString::fromLatin1(c.id));
        }
        // The dialog is closed and the event loop run before the next entry is opened.
        dialog->closeButton()->click();
        settle();
    }
}

TEST_F(AuditLogScreenTest, AnEntryNamesItsTargetAndReadsInWords) {
    // These three fields are the same before and after, so enabled is the one field that differs.
    const Json permission = {{"target_name", "Agent on /contacts"}, {"role", "agent"}, {"page", "/contacts"}};
    Json before = permission;
    before["enabled"] = false;
    Json after = permission;
    after["enabled"] = true;
    // Replaces the fixture's rows before the page opens, so the first read already returns this
    // single entry.
    rows = Json::array({entry("p1", "update_permission", "settings", before, after)});
    openLog();
    const DataCell& action = screen->table()->model()->row(0).cells[0];
    EXPECT_EQ(action.text, "Update permission");
    // The target's name is the second text of the action cell, apart from the label.
    EXPECT_EQ(action.secondary, "Agent on /contacts");

    AuditDetailDialog* dialog = openDetail(QStringLiteral("p1"));
    ASSERT_NE(dialog, nullptr);
    const QStringList shown = dialog->shownTexts();
    // The changed field appears as "Can open the page", with false and true as "No" and "Yes"
    // around the arrow. "Area" and "Target" come before the changes.
    const QStringList expected{"Area", "settings", "Target", "Agent on /contacts", "CHANGES", "Can open the page", "No", "\u2192", "Yes"};
    qsizetype from = 0;
    for (const QString& text : expected) {
        const qsizetype at = shown.indexOf(text, from);
        EXPECT_GE(at, 0) << text.toStdString() << " in " << shown.join('|').toStdString();
        from = at < 0 ? from : at + 1;
    }
    for (const char* hidden : {"Target name", "Role", "Page"}) {
        EXPECT_FALSE(shown.contains(QString::fromLatin1(hidden))) << hidden << ": unchanged fields are no changes";
    }
    test::saveUiShot(window.get(), kShots, QStringLiteral("audit_named_target"));
    test::saveUiShot(dialog, kShots, QStringLiteral("audit_detail_permission"));
    dialog->closeButton()->click();
    settle();
}

TEST_F(AuditLogScreenTest, AFailedReadShowsItsMessageAndTriesAgain) {
    // Set before the page opens, so its very first read fails.
    failing = true;
    openLog();
    EXPECT_EQ(screen->table()->page(), DataTable::Page::error);
    test::saveUiShot(window.get(), kShots, QStringLiteral("audit_error"));
    failing = false;
    // Counted after the failed read, so that the difference below belongs to the retry alone.
    const std::size_t before = sent(QStringLiteral("/audit_logs")).size();
    // The table may hold buttons for its other pages too, so the one to press is picked by its
    // text and by being visible within the screen.
    for (QPushButton* button : screen->table()->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(screen) && button->text() == QLatin1String("Try again")) {
            button->click();
        }
    }
    waitFor([this] { return screen->table()->page() == DataTable::Page::rows; });
    // Exactly one more request: one click must not read twice.
    EXPECT_EQ(sent(QStringLiteral("/audit_logs")).size(), before + 1);
    EXPECT_EQ(screen->table()->page(), DataTable::Page::rows);
}

}  // namespace
