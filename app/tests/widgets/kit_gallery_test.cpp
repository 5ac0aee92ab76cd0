/*
 * Lays out tables, controls and dialogs with fixed sample data and writes a PNG for each save()
 * call. The page builders return widgets without a parent, the shoot methods put them into the
 * fixture's window at a fixed size, and save() settles, grabs and stores the picture. Light and
 * dark pictures therefore show the same content. The theme is set on the whole application, so a
 * dark test has to apply the light one again before it ends.
 */
#include "widget_fixture.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_slider.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_tab_bar.h"
#include "shared/widgets/chip_group.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_footer.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/form_scaffold_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace zelmo;

namespace {

// Renders each widget of the data-screen kit to ui-shots/kit/ for people to look at; the checks
// only make sure something real was drawn.
class KitGalleryTest : public test::WidgetFixture {
protected:
    // A constructor cannot use the ASSERT macros, because they return from the function; EXPECT
    // records the failure and the test goes on.
    KitGalleryTest() { EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font"; }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this method, so
    // the calling test still runs its remaining lines.
    static void save(QWidget* widget, const QString& name) {
        settle();
        const QString dir = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/kit");
        // Creates missing parent folders too and succeeds when the folder exists; saving an image
        // would not create it.
        QDir().mkpath(dir);
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        // Catches a widget that was grabbed without ever getting a real size.
        EXPECT_GT(image.width(), 100);
        ASSERT_TRUE(image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // The order of the columns is a contract with two other places: leadRows() lists its cells in
    // the same order, and shootTable() clicks column 4, Tries, by index.
    static QList<DataColumn> leadColumns() {
        return {
            DataColumn(QStringLiteral("Name"), CellKind::twoLine).share(2).sortOnClick(),
            DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(170),
            DataColumn(QStringLiteral("Batch")).fixedWidth(110),
            DataColumn(QStringLiteral("Agent")).fixedWidth(130).sortOnClick(),
            DataColumn(QStringLiteral("Tries")).fixedWidth(70).align(Qt::AlignRight).sortOnClick(),
            DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(135),
            DataColumn(QStringLiteral("Last contact")).fixedWidth(132),
        };
    }

    // The samples include the awkward cases for drawing: a missing company or phone, a long
    // company name, phone numbers in several formats, a blocked number, and a name with HTML tags
    // in it.
    static QList<DataRow> leadRows() {
        const struct {
            const char* name;
            const char* company;
            const char* phone;
            bool dnc;
            const char* agent;
            int tries;
            const char* status;
            QColor color;
            // A view does not own its text; that works here because the string literals live as
            // long as the program.
            QStringView glyph;
            const char* last;
        } leads[] = {
            {"Maria Santos", "Aloha Resorts", "+12025550123", false, "Ann Lee", 2, "Booked", AppColors::success(), u"check_circle", "2 hours ago"},
            {"James Whitfield", "", "(415) 555-2671", false, "Ben Ortiz", 4, "Callback", AppColors::warning(), u"history", "Yesterday"},
            {"Priya Raman", "Raman & Sons Trading Company International", "+639171234567", false, "Ann Lee", 1, "New", AppColors::info(), u"info", "Never"},
            {"Tom Becker", "Becker Logistics", "2125550199", true, "Cy Park", 6, "Do not call", AppColors::danger(), u"error_outline", "3 days ago"},
            {"<b>Unknown</b> caller", "", "", false, "--", 0, "Inactive", AppColors::inactive(), u"warning", "Never"},
            {"Lena Kowalczyk-Brandt", "Northwind", "+442079460958", false, "Ben Ortiz", 3, "No answer", AppColors::muted(), u"phone", "5 minutes ago"},
        };
        QList<DataRow> rows;
        int n = 0;
        for (const auto& lead : leads) {
            // The key is the row's number counted from 1, so the rows get "1" to "6" and
            // tablePage() selects James Whitfield with "2".
            rows.append({QString::number(++n),
                         {DataCell(QString::fromUtf8(lead.name)).withSecondary(QString::fromUtf8(lead.company)),
                          DataCell(QString::fromUtf8(lead.phone)).markBlocked(lead.dnc),
                          DataCell(QStringLiteral("July batch")),
                          DataCell(QString::fromUtf8(lead.agent)),
                          DataCell(QString::number(lead.tries)).sortBy(lead.tries),
                          DataCell(QString::fromUtf8(lead.status)).withColor(lead.color).withIcon(MaterialIcons::icon(lead.glyph)),
                          DataCell(QString::fromUtf8(lead.last))}});
        }
        return rows;
    }

    // The page comes back without a parent; the layout it is added to gives it one, and with that
    // an owner. The card and table inside belong to the page in the same way.
    QWidget* tablePage() {
        auto* table = new DataTable(leadColumns());
        table->setSelection(DataTable::Selection::multi);
        table->setRows(leadRows());
        table->selectKeys({QStringLiteral("2")});
        table->footer()->showLoadMore(6, true, 240);
        auto* card = new SectionCard(table, QMargins(0, 0, 0, 0), QStringLiteral("Leads"));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(card);
        return page;
    }

    // Call it once per test: it gives the window a layout, and a widget takes no second one.
    void shootTable(const QString& name) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* page = tablePage();
        layout->addWidget(page);
        resizeWindow(1180, 520);
        // Emits the header's click signal directly, as a click on Tries would, so the picture is
        // taken after a sort was asked for.
        page->findChild<DataTable*>()->view()->horizontalHeader()->sectionClicked(4);
        save(window.get(), name);
    }

    // Fills a grid of two columns and three rows. Widgets are created without a parent and get one
    // when their layout becomes part of the page.
    QWidget* controls() {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(32);
        grid->setVerticalSpacing(18);

        auto* switches = new QVBoxLayout;
        auto* dnc = new SwitchRow(QStringLiteral("Do Not Call"), QStringLiteral("Blocks all calls and messages to every number on this record"));
        auto* split = new SwitchRow(QStringLiteral("Split round-robin across selected agents"), QStringLiteral("Roughly 3 leads each"));
        split->toggle()->setChecked(true);
        auto* locked = new SwitchRow(QStringLiteral("Super admin"), QString());
        // On and disabled together give the look of a setting that is shown but cannot be changed.
        locked->toggle()->setChecked(true);
        locked->toggle()->setEnabled(false);
        switches->addWidget(dnc);
        switches->addWidget(split);
        switches->addWidget(locked);
        grid->addLayout(switches, 0, 0);

        auto* dropdowns = new QHBoxLayout;
        dropdowns->setSpacing(12);
        auto* status = new AppDropdown(QStringLiteral("Status"));
        // Each text serves as both the label and the value of its item.
        for (const char* item : {"All statuses", "New", "Active", "Do Not Call", "Archived"}) {
            status->addItem(QString::fromUtf8(item), QString::fromUtf8(item));
        }
        status->setFixedWidth(180);
        auto* direction = new AppDropdown(QStringLiteral("Direction"));
        direction->addItem(QStringLiteral("Inbound"));
        direction->setFixedWidth(180);
        direction->setEnabled(false);
        dropdowns->addWidget(status);
        dropdowns->addWidget(direction);
        dropdowns->addStretch(1);
        grid->addLayout(dropdowns, 0, 1, Qt::AlignTop);

        auto* chips = new ChipGroup(true);
        for (const char* name : {"Ann Lee", "Ben Ortiz", "Cy Park", "Dana Wu", "Eli Moss"}) {
            chips->addChip(QString::fromUtf8(name), QString::fromUtf8(name));
        }
        // Done after the chips are added, because a value without a chip is dropped from the
        // selection.
        chips->setSelectedValues({QStringLiteral("Ben Ortiz"), QStringLiteral("Dana Wu")});
        grid->addWidget(chips, 1, 0);

        auto* tabs = new AppTabBar({QStringLiteral("Overview"), QStringLiteral("Calls"), QStringLiteral("Messages"), QStringLiteral("Notes")});
        tabs->setCurrentIndex(1);
        grid->addWidget(tabs, 1, 1);

        auto* slider = new AppSlider;
        slider->setRange(0, 100);
        slider->setValue(35);
        grid->addWidget(slider, 2, 0);
        auto* field = new TextField({.label = QStringLiteral("Full name *"), .hint = QStringLiteral("Jane Doe"), .leadingIcon = QIcon(),
                                     .hidden = false,
                                     .check = [](const QString&) { return std::optional(QStringLiteral("Full name is required")); }});
        // The check fails for every text, and running it here puts the error message into the
        // picture.
        field->validate();
        grid->addWidget(field, 2, 1);
        // The empty fourth row takes the spare height, so the three rows above keep their natural
        // size.
        grid->setRowStretch(3, 1);
        return page;
    }

    // Like shootTable(), it gives the window its only layout, so a test can call it once.
    void shootControls(const QString& name) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controls());
        resizeWindow(960, 330);
        save(window.get(), name);
    }
};

TEST_F(KitGalleryTest, DataTable) { shootTable(QStringLiteral("data_table")); }

TEST_F(KitGalleryTest, DataTableDark) {
    // Applied before any widget of the page is built, so colours read during construction, such as
    // those of the icons, are taken with the dark theme in place.
    AppTheme::dark().applyTo(*qApp);
    shootTable(QStringLiteral("data_table_dark"));
    // Reached even when the picture could not be saved, since a failed ASSERT in save() returns
    // only from save().
    AppTheme::light().applyTo(*qApp);
}

TEST_F(KitGalleryTest, DataTableStates) {
    // One window shows three tables side by side: one loading, one without rows and one with
    // pages.
    auto* row = new QHBoxLayout(window.get());
    auto* loading = new DataTable(leadColumns());
    loading->showLoading();
    auto* empty = new DataTable(leadColumns());
    empty->setEmptyState(MaterialIcons::icon(u"inbox"), QStringLiteral("No leads yet"),
                         QStringLiteral("Import a spreadsheet to start calling."));
    // An explicit empty list takes the table to its empty state, with the icon and texts set just
    // before.
    empty->setRows({});
    auto* paged = new DataTable(leadColumns());
    // Three of the six sample rows are enough beside the other tables.
    paged->setRows(leadRows().mid(0, 3));
    paged->footer()->showPages(1, 50, 50, 1234);
    for (DataTable* table : {loading, empty, paged}) {
        row->addWidget(new SectionCard(table, QMargins(0, 0, 0, 0)));
    }
    resizeWindow(1500, 420);
    save(window.get(), QStringLiteral("data_table_states"));
}

TEST_F(KitGalleryTest, Controls) { shootControls(QStringLiteral("controls")); }

TEST_F(KitGalleryTest, ControlsDark) {
    AppTheme::dark().applyTo(*qApp);
    shootControls(QStringLiteral("controls_dark"));
    AppTheme::light().applyTo(*qApp);
}

TEST_F(KitGalleryTest, Pickers) {
    // Only the range dialog is given the clock; the date and time dialogs get their values as
    // arguments.
    clock.setNow(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    // The dialogs live on the stack although the window is their parent. They are destroyed when
    // the test body ends, before the fixture's window, and so leave its children in time.
    DatePickerDialog date(QStringLiteral("Callback date"), QDate(2025, 3, 16), QDate(2025, 3, 15), QDate(2026, 3, 15), window.get());
    date.show();
    save(&date, QStringLiteral("date_picker"));
    TimePickerDialog time(QStringLiteral("Callback time"), QTime(14, 30), window.get());
    time.show();
    save(&time, QStringLiteral("time_picker"));
    DateRangePickerDialog range(clock, DateRange{QDate(2025, 3, 3), QDate(2025, 3, 9)}, QDate(2020, 1, 1), QDate(2025, 3, 15),
                                window.get());
    range.show();
    save(&range, QStringLiteral("date_range_picker"));
}

TEST_F(KitGalleryTest, FormScaffoldDialog) {
    FormScaffoldDialog form(QStringLiteral("Add contact"), QStringLiteral("Create contact"), window.get());
    // Text made of spaces counts as missing, because it is trimmed before the test for empty.
    const auto required = [](const QString& text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional(QStringLiteral("Full name is required")) : std::nullopt;
    };
    form.addField(new TextField({.label = QStringLiteral("Full name *"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false,
                                 .check = required}));
    form.addField(new TextField({.label = QStringLiteral("Email"), .hint = QStringLiteral("name@example.com"),
                                 .leadingIcon = QIcon(), .hidden = false, .check = {}}));
    auto* status = new AppDropdown(QStringLiteral("Status"));
    status->addItem(QStringLiteral("New"));
    form.body()->addWidget(status);
    form.body()->addWidget(new SwitchRow(QStringLiteral("Do Not Call"), QStringLiteral("Blocks all calls and messages")));
    form.show();
    // The name is empty, so the attempt stops at the field check. The dialog stays open with the
    // error showing, and no submit action has to be set.
    form.save();
    save(&form, QStringLiteral("form_dialog"));
}

}  // namespace
