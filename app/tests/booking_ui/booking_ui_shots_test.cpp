/*
 * Saves pictures of the booking and category pages for different roles, widths, themes and loading
 * states. The constructor seeds seven bookings and four categories before a page opens. A test
 * then signs in again if it needs a role other than admin, opens a page, brings it into a state
 * and calls save(). The checks in between make sure the state was reached, so that a picture does
 * not show something else under its name. Changed rows show up once the page reads them again.
 */
#include "../widgets/ui_shot.h"
#include "booking_ui_fixture.h"

#include "core/theme/app_theme.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/presentation/booking_categories_screen.h"
#include "features/booking/presentation/booking_category_dialog.h"
#include "features/booking/presentation/booking_pipeline_tab.h"
#include "features/booking/presentation/booking_pipeline_tabs.h"
#include "features/booking/presentation/booking_screen.h"
#include "features/booking/presentation/booking_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>

using namespace zelmo;
using test::BookingRow;

namespace {

// Renders the booking pages for people to look at. The checks only make sure there was something
// real to draw.
class BookingShotsTest : public test::BookingUiFixture {
protected:
    BookingShotsTest() {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        const struct {
            const char* status;
            const char* name;
            const char* category;
            const char* color;
            bool editRequested;
            const char* email;
            const char* sms;
        } rows[] = {
            {"pending", "Maria Santos", "Resorts", "#0F766E", false, "not_sent", "not_sent"},
            {"returned", "Jon Reyes", "ALOHA", "#0F6CBD", false, "not_sent", "not_sent"},
            {"pending", "Ana Cruz-Villanueva de los Santos", "HAWAII", "#DB2777", true, "not_sent", "not_sent"},
            {"pending", "Lea Tan", "Resorts", "#0F766E", false, "not_sent", "not_sent"},
            {"confirmed", "Paolo Reyes", "ALOHA", "#0F6CBD", false, "sent", "failed"},
            {"confirmed", "Grace Lim", "HAWAII", "#DB2777", false, "sending", "not_sent"},
            {"confirmed", "Tomas Aquino", "Resorts", "#0F766E", false, "sent", "sent"},
        };
        int n = 0;
        for (const auto& r : rows) {
            ++n;
            // n runs from 1 to 7, which gives the ids b1 to b7 and the references BK-2026-00181 to
            // BK-2026-00187. tickSome() relies on these ids.
            BookingRow row{.id = QStringLiteral("b%1").arg(n), .status = QString::fromLatin1(r.status),
                           .name = QString::fromLatin1(r.name), .reference = QStringLiteral("BK-2026-%1").arg(180 + n, 5, 10, QChar(u'0'))};
            row.categoryName = QString::fromLatin1(r.category);
            row.categoryColor = QString::fromLatin1(r.color);
            row.editRequested = r.editRequested;
            row.email = row.name.section(u' ', 0, 0).toLower() + QStringLiteral("@example.com");
            row.numberE164 = QStringLiteral("+1212555%1").arg(140 + n, 4, 10, QChar(u'0'));
            row.numberNote = n % 3 == 0 ? std::optional(QStringLiteral("Mobile")) : std::nullopt;
            row.emailStatus = QString::fromLatin1(r.email);
            row.smsStatus = QString::fromLatin1(r.sms);
            // Odd rows belong to the signed-in user and even ones to another agent, so b1, b3, b5
            // and b7 are the user's own.
            row.agentId = n % 2 ? kOwnId : kOtherAgentId;
            row.agentName = n % 2 ? QStringLiteral("Dana Demo") : QStringLiteral("Ben Agent");
            // The age grows with the square of n, from 30 minutes for b1 and 2 hours for b2 to
            // 24.5 hours for b7, so the list shows ages of very different sizes. It is taken from
            // the fixture's clock, not the system's.
            row.submittedAt = clock.now().addSecs(-1800 * n * n);
            bookingRows.push_back(row.toJson());
        }
        categoryRows = Json::array({
            Json{{"id", "c1"}, {"name", "ALOHA"}, {"color", "#0F6CBD"}, {"is_active", true}, {"sort_order", 30}},
            Json{{"id", "c2"}, {"name", "HAWAII"}, {"color", "#DB2777"}, {"is_active", true}, {"sort_order", 20}},
            Json{{"id", "c3"}, {"name", "CARIBBEAN CRUISES"}, {"color", "#94A3B8"}, {"is_active", false}, {"sort_order", 10}},
            Json{{"id", "c4"}, {"name", "Resorts"}, {"color", "#0F766E"}, {"is_active", true}, {"sort_order", 0}},
        });
    }
    // The theme is set on the whole application, so it is put back here for the next test, however
    // this one ended.
    ~BookingShotsTest() override { AppTheme::light().applyTo(*qApp); }

    static QString folder() { return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/booking"); }

    void save(QWidget* widget, const QString& name) {
        settle();
        test::saveUiShot(widget, folder(), name);
    }

    // Both rows are seeded as pending, so call this while the table lists the pending bookings;
    // tick() looks them up by id.
    void tickSome() {
        tick(QStringLiteral("b1"));
        tick(QStringLiteral("b3"));
    }
};

TEST_F(BookingShotsTest, PipelineAsSupervisorWideNarrowAndDark) {
    openPipeline(1280, 800);
    ASSERT_EQ(table()->table()->page(), DataTable::Page::rows);
    tickSome();
    save(window.get(), QStringLiteral("pipeline_supervisor"));
    pipeline->tabs()->tab(BookingStatus::confirmed)->click();
    settle();
    save(window.get(), QStringLiteral("pipeline_supervisor_confirmed"));
    // Switched with the window open, so the same page is drawn again in dark. Light returns before
    // the narrow picture is prepared.
    AppTheme::dark().applyTo(*qApp);
    save(window.get(), QStringLiteral("pipeline_supervisor_confirmed_dark"));
    AppTheme::light().applyTo(*qApp);
    pipeline->tabs()->tab(BookingStatus::pending)->click();
    settle();
    tickSome();
    resizeWindow(390, 844);
    save(window.get(), QStringLiteral("pipeline_supervisor_390"));
}

TEST_F(BookingShotsTest, PipelineAsAgentWideAndNarrow) {
    // Replaces the admin sign-in of the fixture's constructor, and comes before the page is built
    // so that the page starts out with the agent's role.
    signIn(AppRole::agent);
    openPipeline(1280, 800);
    ASSERT_EQ(table()->table()->page(), DataTable::Page::rows);
    save(window.get(), QStringLiteral("pipeline_agent"));
    resizeWindow(390, 844);
    save(window.get(), QStringLiteral("pipeline_agent_390"));
}

TEST_F(BookingShotsTest, PipelineLoadingFailedAndEmpty) {
    transport->clock = &clock;
    // The delay runs on the test clock, so the answer is held back until the clock moves.
    // openPipeline() returns once the request is sent, which leaves the page loading; advancing by
    // 2 seconds then gets past the 1 second delay.
    transport->latency = std::chrono::seconds(1);
    openPipeline(1280, 800);
    ASSERT_EQ(table()->table()->page(), DataTable::Page::loading);
    save(window.get(), QStringLiteral("pipeline_loading"));
    clock.advance(std::chrono::seconds(2));
    settle();
    // Without a delay, the waits below can finish without the clock being advanced again.
    transport->latency = std::chrono::milliseconds(0);
    unreachable = {QStringLiteral("/bookings")};
    press(pipeline->header(), QStringLiteral("Refresh"));
    ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::error; }));
    save(window.get(), QStringLiteral("pipeline_error"));
    unreachable.clear();
    // Emptied before the button is pressed, because the retry is answered from these rows.
    bookingRows = Json::array();
    press(table(), QStringLiteral("Try again"));
    ASSERT_TRUE(waitFor([this] { return table()->table()->page() == DataTable::Page::empty; }));
    save(window.get(), QStringLiteral("pipeline_empty"));
}

TEST_F(BookingShotsTest, CategoriesWithAnInactiveOneTheDialogAndNone) {
    signIn(AppRole::superAdmin);
    Json usage = Json::array();
    // The bookings are cut down to an id and a category, and two more are added for c1 and c3, so
    // that an active and the inactive category are both in use. That makes nine rows.
    for (const Json& row : bookingRows) {
        usage.push_back(Json{{"id", row["id"]}, {"category_id", row["category_id"]}});
    }
    usage.push_back(Json{{"id", "u1"}, {"category_id", "c1"}});
    usage.push_back(Json{{"id", "u2"}, {"category_id", "c3"}});
    bookingRows = usage;
    openCategories(1280, 800);
    ASSERT_EQ(categories->tiles().size(), 4u);
    save(window.get(), QStringLiteral("categories"));
    press(categories->header(), QStringLiteral("New Category"));
    auto* dialog = openDialog<BookingCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("MALDIVES"));
    save(dialog, QStringLiteral("category_dialog"));
    // Cancelled rather than saved, so the next picture still shows the four seeded categories.
    dialog->cancelButton()->click();
    settle();
    resizeWindow(390, 844);
    save(window.get(), QStringLiteral("categories_390"));
    categoryRows = Json::array();
    resizeWindow(1280, 800);
    // Changing categoryRows tells the page nothing by itself; invalidating the provider makes it
    // read the categories again.
    container->invalidate(bookingCategoriesProvider);
    ASSERT_TRUE(waitFor([this] { return categories->tiles().empty(); }));
    save(window.get(), QStringLiteral("categories_empty"));
}

}  // namespace
