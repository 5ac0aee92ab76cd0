/*
 * Draws a sample contacts page, a toast and a dialog with made-up data and saves each picture as a
 * PNG. page() assembles the content, shoot() puts it in the fixture's window, sizes the window and
 * raises a toast, and save() settles the layout and writes the image. The pictures are not
 * compared with earlier ones, so a change in looks does not fail a test. The theme belongs to the
 * whole application, so a test that changes it has to put it back.
 */
#include "ui_shot.h"
#include "widget_fixture.h"

#include "core/notifications/app_toast.h"
#include "core/theme/app_theme.h"
#include "core/theme/style_role.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/call_blocked_dialog.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/typography.h"

#include "routing/router.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zelmo;

namespace {

// Renders representative pages to PNG files for people to look at. The checks only make sure
// something real was drawn: fonts were found and the images are not blank.
class UiShotsTest : public test::WidgetFixture {
protected:
    // The chips and call buttons need a router to be built. One root route is enough, and its
    // builder may return null because no test navigates.
    UiShotsTest()
        : router({routing::Route{QStringLiteral("/"), [](const routing::RouteState&) -> QWidget* { return nullptr; }}}, {}) {
        // QFontInfo describes the font Qt really matched, not the one asked for. The fixture's
        // constructor has already applied the light theme by now, and the check runs before each
        // test.
        const QFontInfo font(QApplication::font());
        EXPECT_FALSE(font.family().isEmpty()) << "no font: text would render as boxes";
    }

    static PhoneNumberChip::Options chipOptions(bool isDnc, bool smsOptedOut, std::optional<QString> label) {
        PhoneNumberChip::Options options;
        options.isDnc = isDnc;
        options.smsOptedOut = smsOptedOut;
        options.label = std::move(label);
        return options;
    }

    // Settling first matters, since grabbing earlier could catch a layout that is not finished.
    // The width check catches a widget that was never laid out to a useful size. A failed
    // assertion inside saveUiShot() returns from that function only, so the test is marked as
    // failed but runs on.
    void save(QWidget* widget, const QString& name) {
        settle();
        EXPECT_GT(widget->width(), 100);
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), name);
    }

    // Returns a widget without a parent; the card it is put into takes it over.
    QWidget* contactsTable() {
        auto* table = new QWidget;
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(22);
        grid->setVerticalSpacing(2);
        // The last heading is empty because the column below it holds only call buttons.
        const QStringList headings{QStringLiteral("NAME"), QStringLiteral("PHONE"), QStringLiteral("STATUS"), QString()};
        for (int c = 0; c < headings.size(); ++c) {
            auto* heading = new QLabel(headings[c]);
            heading->setFont(Typography::overline());
            Typography::setMuted(heading);
            grid->addWidget(heading, 0, c);
        }
        // The rows differ on purpose: a labelled number, plain options, an SMS opt-out, a
        // do-not-call number and an empty number, each with its own status colour.
        const struct {
            const char* name;
            const char* number;
            PhoneNumberChip::Options options;
            const char* status;
            QColor color;
        } rows[] = {
            {"Maria Santos", "+12025550123", chipOptions(false, false, QStringLiteral("Primary")), "Booked", AppColors::success()},
            {"James Whitfield", "(415) 555-2671", {}, "Callback", AppColors::warning()},
            {"Priya Raman", "+639171234567", chipOptions(false, true, std::nullopt), "New", AppColors::info()},
            {"Tom Becker", "2125550199", chipOptions(true, false, std::nullopt), "Do not call", AppColors::danger()},
            {"Unknown caller", "", {}, "Inactive", AppColors::inactive()},
        };
        // Row 0 of the grid holds the headings, so the data starts at 1.
        int r = 1;
        for (const auto& row : rows) {
            grid->addWidget(new QLabel(QString::fromUtf8(row.name)), r, 0);
            grid->addWidget(new PhoneNumberChip(container, router, QString::fromUtf8(row.number), row.options), r, 1);
            // The last argument alternates so that both styles of pill show: it is true for rows 2
            // and 4 and false for 1, 3 and 5.
            grid->addWidget(new AppPill(QString::fromUtf8(row.status), row.color, {}, r % 2 == 0), r, 2, Qt::AlignLeft);
            // The do-not-call flag comes from the same options as the chip, so chip and button
            // agree within a row.
            grid->addWidget(new QuickCallButton(container, router, QString::fromUtf8(row.number), row.options.isDnc,
                                                QStringLiteral("Call ") + QString::fromUtf8(row.name)),
                            r, 3);
            ++r;
        }
        // The phone column takes the spare width, and the others stay as wide as their content
        // needs.
        grid->setColumnStretch(1, 1);
        return table;
    }

    // The parts are created without a parent and handed on as they are nested, ending in the
    // PageBody, which the caller must place. The Outlined button comes from a lambda called on the
    // spot, because its role has to be applied before it goes into the list.
    PageBody* page() {
        auto* header = new PageHeader(QStringLiteral("Contacts"), QStringLiteral("People you call and text, with their history."),
                                      {new QPushButton(MaterialIcons::icon(u"add", Qt::white), QStringLiteral("New contact")),
                                       [] {
                                           auto* b = new QPushButton(QStringLiteral("Import"));
                                           StyleRoles::apply(b, StyleRole::Outlined);
                                           return b;
                                       }()});
        const auto tap = [] {};
        // The cards cover the optional parts: the first has a note and a tap callback, the second
        // and fourth a note only, the third neither.
        auto* stats = new StatCardRow({
            new StatCard(QStringLiteral("Calls today"), QStringLiteral("128"), MaterialIcons::icon(u"phone"),
                         AppColors::info(), QStringLiteral("+12% on yesterday"), tap),
            new StatCard(QStringLiteral("Bookings"), QStringLiteral("34"), MaterialIcons::icon(u"calendar_today"),
                         AppColors::success(), QStringLiteral("9 awaiting review")),
            new StatCard(QStringLiteral("Callbacks due"), QStringLiteral("7"), MaterialIcons::icon(u"history"),
                         AppColors::warning()),
            new StatCard(QStringLiteral("Agents online"), QStringLiteral("12 of 15"), MaterialIcons::icon(u"group"),
                         AppColors::sms(), QStringLiteral("3 on break")),
        });
        auto* filter = new QPushButton(QStringLiteral("Filter"));
        StyleRoles::apply(filter, StyleRole::Outlined);
        auto* table = new SectionCard(contactsTable(), QMargins(16, 14, 16, 16), QStringLiteral("Recent contacts"),
                                      {new AppPill(QStringLiteral("5 shown"), AppColors::info(), {}, true), filter});
        auto* note = new InfoNote(QStringLiteral("Numbers on the Do Not Call list cannot be called or texted. "
                                                 "Remove them from the list on the contact's page first."));
        auto* lower = new QWidget;
        auto* lowerRow = new QHBoxLayout(lower);
        lowerRow->setContentsMargins(0, 0, 0, 0);
        lowerRow->setSpacing(16);
        // The button needs both its label and a callback, so an empty callback is passed to make
        // it appear.
        lowerRow->addWidget(new SectionCard(new EmptyState(MaterialIcons::icon(u"inbox"), QStringLiteral("No voicemail"),
                                                           QStringLiteral("Messages that callers leave will show up here."),
                                                           QStringLiteral("Set up greeting"), [] {}),
                                            QMargins(8, 8, 8, 8), QStringLiteral("Voicemail")));
        lowerRow->addWidget(new SectionCard(EmptyState::error(QStringLiteral("Cannot reach the server. Check your connection and try again."), [] {}),
                                            QMargins(8, 8, 8, 8), QStringLiteral("Call analysis")));
        lowerRow->addWidget(new SectionCard(new TableSkeleton(6, 3), QMargins(16, 16, 16, 16), QStringLiteral("Loading")));
        return new PageBody({header, stats, table, note, lower}, true);
    }

    // Call it once per test, since it installs the window's layout. The window gets its final size
    // before the toast is raised, and save() then settles both together.
    void shoot(const QString& name, int width, int height) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page());
        resizeWindow(width, height);
        AppToast::success(window.get(), QStringLiteral("Contact saved."));
        save(window.get(), name);
    }

    state::ProviderContainer container;
    routing::Router router;
};

TEST_F(UiShotsTest, WidePage) { shoot(QStringLiteral("page_wide"), 1280, 1040); }

// At 640 the page is below the 900 pixel limit of the header, so this picture shows the actions
// under the title, while the 1280 one shows them beside it.
TEST_F(UiShotsTest, NarrowPage) { shoot(QStringLiteral("page_narrow"), 640, 1300); }

TEST_F(UiShotsTest, DarkPage) {
    // The dark theme is applied before shoot() builds the page, so the widgets are created under
    // it. A failed save does not leave this function, so the light theme is still restored.
    AppTheme::dark().applyTo(*qApp);
    shoot(QStringLiteral("page_dark"), 1280, 1040);
    AppTheme::light().applyTo(*qApp);
}

TEST_F(UiShotsTest, ErrorToastAndCallDialog) {
    resizeWindow(680, 360);
    AppToast::error(window.get(), std::make_exception_ptr(std::runtime_error("ClientException: host unreachable")));
    save(window.get(), QStringLiteral("toast_narrow"));
    // The dialog gets no parent and is saved as a picture of its own, after the window has been
    // saved.
    CallBlockedDialog dialog(QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to "
                                            "provision one before you can place calls."),
                             QStringLiteral("Registration failed"), QStringLiteral("Retry"));
    // show() returns at once, whereas exec() would wait for someone to close the dialog.
    dialog.show();
    save(&dialog, QStringLiteral("call_blocked_dialog"));
}

}  // namespace
