/*
 * Exercises the contacts screen from the outside, at several window widths, by clicking and typing
 * into its widgets over the fixture's fake backend. A test sets the fixture's `contacts`, `tags`
 * or `failing`, opens the screen, acts on it, lets the loads settle and then reads the result from
 * table models, providers, the router or the fake softphone line. Those fields are read again at
 * each request, so changing one shows on screen only after a reload. The last test needs no
 * fixture and checks two plain functions on names.
 */
#include "contacts_ui_fixture.h"

#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail.h"
#include "features/contacts/presentation/contact_detail_dialog.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "features/contacts/presentation/contact_list_entries.h"
#include "features/contacts/presentation/contact_list_model.h"
#include "features/contacts/presentation/contacts_desktop.h"
#include "features/contacts/presentation/contacts_filter_bar.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/contacts/presentation/contacts_table.h"
#include "features/contacts/presentation/mobile_contact_list.h"
#include "features/contacts/presentation/mobile_contacts.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace zelmo::test {
namespace {

// Gives the titles in model order. The actions column has an empty title, which stays in the
// result as "".
QStringList headings(const DataTable* table) {
    QStringList titles;
    for (const DataColumn& column : table->model()->columns()) {
        titles.append(column.title);
    }
    return titles;
}

// Flattens the list to one string per entry, with headings in brackets, so that order and grouping
// are checked together. `contact(row)` is asked only for rows without a heading.
QStringList listLines(const MobileContactList* list) {
    QStringList lines;
    for (int row = 0; row < list->model()->entryCount(); ++row) {
        const ContactListEntry* entry = list->model()->entry(row);
        lines.append(entry->heading ? QStringLiteral("[") + *entry->heading + QStringLiteral("]")
                                    : list->model()->contact(row)->displayName());
    }
    return lines;
}

class ContactsScreenTest : public ContactsUiFixture {
protected:
    // Both contacts are reachable by number, but Ben carries the status "dnc" while his separate
    // do-not-call flag stays unset. That lets a test show that the status alone blocks a call.
    ContactsScreenTest() {
        contacts = {person(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("2125550101")),
                    person(QStringLiteral("c2"), QStringLiteral("Ben Ode"), QStringLiteral("2125550102"))};
        contacts[1].status = QStringLiteral("dnc");
    }

    // Clicks icon button `action` of the actions cell in the row of `key`.
    void clickAction(DataTable* table, const QString& key, int action) {
        // The row is found by key, so the caller need not know the sort order. The actions cell is
        // taken to be the last column, which holds in the full and the compact layout.
        const int row = table->model()->rowOf(key);
        const QModelIndex index = table->model()->index(row, table->model()->columnCount() - 1);
        // The cast holds only while the table paints with a `DataTableDelegate`. The buttons are
        // painted rather than real widgets, so only the delegate knows where each one lies inside
        // the cell.
        auto* delegate = static_cast<DataTableDelegate*>(table->view()->itemDelegate());
        const QRect button = delegate->actionRect(table->view()->visualRect(index), index, action);
        // `visualRect` works in viewport coordinates, so the click must go to the viewport and not
        // to the view itself.
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, button.center());
        settleLoads();
    }
};

// The widths lie on both sides of each breakpoint: 599 gives the phone list, 600 and 1199 the
// table with all seven columns, and 1200 adds the detail column and cuts the table to four columns
// to make room.
TEST_F(ContactsScreenTest, TheWindowWidthChoosesTheLayout) {
    const QStringList full{"Name", "Phone", "Email", "Assigned", "Status", "Last contact", ""};
    const QStringList compact{"Name", "Phone", "Status", ""};
    struct Case {
        int width;
        bool phone;
        bool detail;
        QStringList columns;
    };
    for (const Case& c : {Case{599, true, false, {}}, Case{600, false, false, full}, Case{1199, false, false, full},
                          Case{1200, false, true, compact}}) {
        SCOPED_TRACE(c.width);
        auto* contactsScreen = open<ContactsScreen>(c.width);
        // This must stop the test when it fails, because the lines below dereference either
        // `mobile()` or `desktop()` depending on the case.
        ASSERT_EQ(contactsScreen->mobile() != nullptr, c.phone);
        if (c.phone) {
            ASSERT_NE(contactsScreen->mobile()->list(), nullptr);
            continue;
        }
        ContactsDesktop* desktop = contactsScreen->desktop();
        EXPECT_EQ(desktop->hasDetailColumn(), c.detail);
        EXPECT_EQ(headings(desktop->table()->table()), c.columns);
        EXPECT_EQ(desktop->countText(), QStringLiteral("2"));
    }
}

// The filter lives in the provider container, not in the widgets, so destroying the screen must
// not lose it and a new screen must show it in its controls.
TEST_F(ContactsScreenTest, FiltersOutliveThePageAndResetEmptiesThem) {
    tags = {QStringLiteral("vip")};
    auto* contactsScreen = open<ContactsScreen>(1000);
    ContactsFilterBar* bar = contactsScreen->desktop()->filterBar();
    // `isVisibleTo` asks about the widget relative to the bar. The tag choice is there because
    // `tags` was filled before the screen opened.
    ASSERT_TRUE(bar->tag()->isVisibleTo(bar));
    QTest::keyClicks(bar->search()->input(), QStringLiteral("ana"));
    choose(bar->status(), 3);  // Do Not Call
    // Entry 0 is "All tags", so entry 1 is the single tag "vip".
    choose(bar->tag(), 1);
    settleLoads();
    const ContactFilter chosen = container->read(contactFilterProvider);
    EXPECT_EQ(chosen.search, QStringLiteral("ana"));
    EXPECT_EQ(chosen.status, std::optional<ContactStatus>(ContactStatus::dnc));
    EXPECT_EQ(chosen.tag, std::optional<QString>(QStringLiteral("vip")));

    closeScreen();
    contactsScreen = open<ContactsScreen>(1000);
    // The old bar belonged to the closed screen, so the pointer has to be fetched again before it
    // is used.
    bar = contactsScreen->desktop()->filterBar();
    EXPECT_EQ(bar->search()->text(), QStringLiteral("ana"));
    EXPECT_EQ(bar->status()->combo()->currentText(), QStringLiteral("Do Not Call"));
    EXPECT_EQ(bar->tag()->combo()->currentText(), QStringLiteral("vip"));

    bar->reset()->click();
    settleLoads();
    // Reset has to bring the provider back to a default `ContactFilter`, and the controls must
    // follow it; checking one of them alone would miss a half-done reset.
    EXPECT_EQ(container->read(contactFilterProvider), ContactFilter());
    EXPECT_TRUE(bar->search()->text().isEmpty());
    EXPECT_EQ(bar->status()->combo()->currentText(), QStringLiteral("All statuses"));
    EXPECT_EQ(bar->tag()->combo()->currentText(), QStringLiteral("All tags"));
}

// With the list scrolled far down, a new search shows its first rows; a reload of the same search
// keeps the place.
TEST_F(ContactsScreenTest, ANewSearchShowsItsFirstRowsAndAReloadKeepsThePlace) {
    contacts.clear();
    // The numbers are padded with zeros so that sorting by text equals sorting by number: n = 7
    // gives "Person 007" and "+12125550007".
    for (int n = 0; n < 200; ++n) {
        contacts.push_back(person(QStringLiteral("c%1").arg(n), QStringLiteral("Person %1").arg(n, 3, 10, QChar(u'0')),
                                  QStringLiteral("+1212555%1").arg(n, 4, 10, QChar(u'0'))));
    }
    auto* contactsScreen = open<ContactsScreen>(1280, 720);
    ContactsDesktop* desktop = contactsScreen->desktop();
    ASSERT_EQ(desktop->countText(), QStringLiteral("200"));
    QScrollBar* scroll = desktop->table()->table()->view()->verticalScrollBar();
    // Scrolls to the end and reports whether the list could scroll at all. Without that check both
    // assertions on the place would also hold for a list that fits the window, where value and
    // maximum are 0.
    const auto scrollDown = [&] {
        scroll->setValue(scroll->maximum());
        settleLoads();
        return scroll->value() > 0;
    };
    ASSERT_TRUE(scrollDown());
    desktop->refreshButton()->click();
    settleLoads();
    EXPECT_EQ(scroll->value(), scroll->maximum()) << "a reload keeps the place";

    // The fake backend ignores the search text, so the result is cut by hand from 200 to 190 rows.
    // The list stays long, so a scroll value of 0 comes from the new search and not from a list
    // too short to scroll.
    contacts.erase(contacts.begin() + 190, contacts.end());  // what the search finds
    QTest::keyClicks(desktop->filterBar()->search()->input(), QStringLiteral("Person"));
    settleLoads();
    ASSERT_EQ(desktop->countText(), QStringLiteral("190"));
    EXPECT_EQ(scroll->value(), 0);
}

// The tag choice depends on the tag list the backend reports, and a refresh of the contacts must
// fetch that list again too.
TEST_F(ContactsScreenTest, TheTagChoiceAppearsOnlyOnceSomeContactHasATag) {
    auto* contactsScreen = open<ContactsScreen>(1000);
    ContactsFilterBar* bar = contactsScreen->desktop()->filterBar();
    EXPECT_FALSE(bar->tag()->isVisibleTo(bar));
    // A contact gets tags: the list reloads with it, and the tags with the list.
    contacts[0].tags = {QStringLiteral("vip"), QStringLiteral("lead")};
    // The backend's tag reply comes from this field and is not derived from the contacts, so both
    // have to be set to agree.
    tags = {QStringLiteral("lead"), QStringLiteral("vip")};
    contactsScreen->desktop()->refreshButton()->click();
    settleLoads();
    ASSERT_TRUE(bar->tag()->isVisibleTo(bar));
    // Two tags plus the "All tags" entry make three.
    EXPECT_EQ(bar->tag()->combo()->count(), 3);
}

// Walks the card through its three states in one screen: failure, no match, and rows. The content
// widget is replaced between states, so it is read afresh from `cardContent()` after each load.
TEST_F(ContactsScreenTest, TheCardShowsFailureEmptinessAndRows) {
    // Paths are matched by their ending, so the contacts request fails while the tag request,
    // which ends in "/contact_tags", still succeeds.
    failing = {QStringLiteral("/contacts")};
    auto* contactsScreen = open<ContactsScreen>(1000);
    ContactsDesktop* desktop = contactsScreen->desktop();
    ASSERT_NE(qobject_cast<EmptyState*>(desktop->cardContent()), nullptr);
    EXPECT_TRUE(labelTexts(desktop->cardContent()).contains(QStringLiteral("Something went wrong")));
    // After a failure the count is blank rather than "0", since no number is known.
    EXPECT_TRUE(desktop->countText().isEmpty());

    failing.clear();
    const std::vector<ContactRow> kept = contacts;
    contacts.clear();
    // Takes the first push button in the failure card. The failure was lifted above, so the retry
    // succeeds and finds an empty list.
    desktop->cardContent()->findChild<QPushButton*>()->click();  // "Try again"
    settleLoads();
    EXPECT_TRUE(labelTexts(desktop->cardContent()).contains(QStringLiteral("No contacts match")));

    contacts = kept;
    desktop->refreshButton()->click();
    settleLoads();
    // With rows to show, the card holds the table itself again, not an `EmptyState`.
    EXPECT_EQ(desktop->cardContent(), desktop->table());
    EXPECT_EQ(desktop->countText(), QStringLiteral("2"));
}

// Follows one rule through the row: a do-not-call contact has its call button, its number chip and
// its chip menu blocked, while another contact can be dialled. It also covers a line that is not
// ready.
TEST_F(ContactsScreenTest, RowsCallThroughTheSoftphoneUnlessDoNotCall) {
    auto* contactsScreen = open<ContactsScreen>(1000);
    DataTable* table = contactsScreen->desktop()->table()->table();
    const int last = table->model()->columnCount() - 1;
    // Action 0 of the last cell is the call button. These are copies, so they keep the state from
    // before the clicks below.
    const CellAction ana = table->model()->row(table->model()->rowOf(QStringLiteral("c1"))).cells[last].actions[0];
    const CellAction ben = table->model()->row(table->model()->rowOf(QStringLiteral("c2"))).cells[last].actions[0];
    EXPECT_TRUE(ana.enabled);
    EXPECT_EQ(ana.toolTip, QStringLiteral("Call Ana Ruiz"));
    EXPECT_FALSE(ben.enabled) << "a do-not-call status blocks the call even while is_dnc is false";
    EXPECT_TRUE(table->model()->row(table->model()->rowOf(QStringLiteral("c2"))).cells[1].blocked);

    // The blocked button is clicked first, while the dialled list is still empty; a call that
    // slipped through would show at once.
    clickAction(table, QStringLiteral("c2"), 0);
    EXPECT_TRUE(line().dialled.isEmpty());
    clickAction(table, QStringLiteral("c1"), 0);
    EXPECT_EQ(line().dialled, QStringList{QStringLiteral("2125550101")});
    // A call that starts also moves the router to the calling page.
    EXPECT_EQ(router->currentLocation().path(), QStringLiteral("/calling"));

    // A click on the painted number opens the number chip's own menu, blocked for a do-not-call row.
    const auto menuOf = [&](const QString& key) {
        // Column 1 holds the phone number. If no menu appears the result is an empty list, so the
        // comparison fails instead of the test crashing.
        const QModelIndex index = table->model()->index(table->model()->rowOf(key), 1);
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->view()->visualRect(index).center());
        QMenu* menu = shownDialog<QMenu>();
        QStringList entries;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>{}) {
            if (!action->isSeparator()) {
                // Disabled entries are marked "(off)", so that one list comparison covers both the
                // wording and the enabled state.
                entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
            }
        }
        if (menu) {
            // Closed before returning, so that the next call looks for its own menu without this
            // one still open.
            menu->close();
        }
        return entries;
    };
    EXPECT_EQ(menuOf(QStringLiteral("c1")), (QStringList{"Call", "SMS", "History", "Copy number"}));
    // Only calling and texting are blocked; history and copying the number stay available.
    EXPECT_EQ(menuOf(QStringLiteral("c2")),
              (QStringList{"Call (blocked) (off)", "SMS (off)", "History", "Copy number"}));

    // A line that is not ready greys every call button through the table's one subscription.
    SoftphoneLineState connecting;
    connecting.status = SoftphoneLineState::Status::connecting;
    // Replaces the state of the fake line directly. No request is involved, so a plain `settle()`
    // is enough before reading the new tooltip.
    line().set(connecting);
    settle();
    EXPECT_EQ(table->model()->row(table->model()->rowOf(QStringLiteral("c1"))).cells[last].actions[0].toolTip,
              QStringLiteral("Softphone not ready"));
}

// At 1280 there is a detail column, so a click on a row fills it in place. Closing has to clear
// three things together: the selection provider, the panel and the highlighted row of the table.
TEST_F(ContactsScreenTest, SelectingARowFillsTheDetailColumnAndCloseEmptiesIt) {
    auto* contactsScreen = open<ContactsScreen>(1280);
    ContactsDesktop* desktop = contactsScreen->desktop();
    EXPECT_EQ(desktop->detailPanel(), nullptr);
    DataTable* table = desktop->table()->table();
    const QModelIndex index = table->model()->index(table->model()->rowOf(QStringLiteral("c1")), 0);
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->view()->visualRect(index).center());
    settleLoads();
    EXPECT_EQ(container->read(selectedContactProvider), std::optional<QString>(QStringLiteral("c1")));
    ASSERT_NE(desktop->detailPanel(), nullptr);
    ASSERT_NE(desktop->detailPanel()->detail(), nullptr);

    desktop->detailPanel()->detail()->closeButton()->click();
    settleLoads();
    EXPECT_EQ(container->read(selectedContactProvider), std::nullopt);
    EXPECT_EQ(desktop->detailPanel(), nullptr);
    EXPECT_TRUE(table->selectedKeys().isEmpty());
}

// Below 1200 the same selection opens a dialog instead. The second round clicks the same contact
// again, which proves that closing the dialog also cleared the selection.
TEST_F(ContactsScreenTest, WithoutADetailColumnAChosenContactOpensInADialogThatOpensAgainAfterItCloses) {
    auto* contactsScreen = open<ContactsScreen>(1024);
    ContactsDesktop* desktop = contactsScreen->desktop();
    ASSERT_FALSE(desktop->hasDetailColumn());
    DataTable* table = desktop->table()->table();
    const QModelIndex index = table->model()->index(table->model()->rowOf(QStringLiteral("c1")), 0);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, table->view()->visualRect(index).center());
        settleLoads();
        // The dialog may be deleted while the loads settle after `reject()`. The guarded pointer
        // then turns null, and the last check accepts either a deleted or a hidden dialog.
        QPointer<ContactDetailDialog> dialog;
        for (ContactDetailDialog* found : window->findChildren<ContactDetailDialog*>()) {
            // A dialog from the first round may still exist as a hidden child of the window, so
            // only a visible one counts.
            if (found->isVisible()) {
                dialog = found;
            }
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->panel()->contactId(), QStringLiteral("c1"));
        dialog->reject();
        settleLoads();
        EXPECT_EQ(container->read(selectedContactProvider), std::nullopt);
        EXPECT_TRUE(!dialog || !dialog->isVisible());
    }
}

TEST_F(ContactsScreenTest, ThePhoneListSortsUnderLetterHeadingsAndKeepsItsCount) {
    // The set covers mixed upper and lower case, a contact without a name, and a name that starts
    // with a digit.
    contacts = {person(QStringLiteral("c1"), QStringLiteral("bea"), QStringLiteral("2125550101")),
                person(QStringLiteral("c2"), QStringLiteral("Ana"), QStringLiteral("2125550102")),
                person(QStringLiteral("c3"), QStringLiteral("alma"), QStringLiteral("2125550103")),
                person(QStringLiteral("c4"), QString(), QStringLiteral("+12125550104")),
                person(QStringLiteral("c5"), QStringLiteral("7-Eleven"), QStringLiteral("2125550105"))};
    auto* contactsScreen = open<ContactsScreen>(599);
    MobileContactList* list = contactsScreen->mobile()->list();
    ASSERT_NE(list, nullptr);
    // Sorting ignores case, so "alma" comes before "Ana". The nameless contact is shown by its
    // number, and it shares the "#" group with "7-Eleven".
    EXPECT_EQ(listLines(list), (QStringList{"[#]", "+12125550104", "7-Eleven", "[A]", "alma", "Ana", "[B]", "bea"}));
    EXPECT_EQ(list->countText(), QStringLiteral("5 contacts"));

    // Spaces around the text and its case are ignored, so this matches "Ana" alone. The lines are
    // read without settling because the filter works on the loaded rows, and the count still tells
    // all five.
    list->searchBox()->setText(QStringLiteral("  AN "));
    EXPECT_EQ(listLines(list), (QStringList{"[A]", "Ana"}));
    EXPECT_EQ(list->countText(), QStringLiteral("5 contacts"));
    // The stored number is "2125550105", which has no hyphen, so the formatted text finds nothing
    // while "0105" below does.
    list->searchBox()->setText(QStringLiteral("555-0105"));
    EXPECT_TRUE(list->showsEmpty()) << "numbers are matched as stored";
    list->searchBox()->setText(QStringLiteral("0105"));
    EXPECT_EQ(listLines(list), (QStringList{"[#]", "7-Eleven"}));
}

// The close button belongs to the panel inside the dialog, so the dialog has to react to it and
// `openDialog()` must then report none.
TEST_F(ContactsScreenTest, ThePhoneDetailDialogClosesWithThePanelsClose) {
    auto* contactsScreen = open<ContactsScreen>(420);
    MobileContactList* list = contactsScreen->mobile()->list();
    ASSERT_NE(list, nullptr);
    // Headings take up rows in the model, so the first contact is at row 1.
    const QModelIndex ana = list->model()->index(1, 0);  // after the "A" heading
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->list()->visualRect(ana).center());
    settleLoads();
    ContactDetailDialog* dialog = contactsScreen->mobile()->openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ana Ruiz"));
    ASSERT_NE(dialog->panel()->detail(), nullptr);

    dialog->panel()->detail()->closeButton()->click();
    settleLoads();
    EXPECT_EQ(contactsScreen->mobile()->openDialog(), nullptr);
}

// An initial is the first letter after leading spaces, in upper case. Digits, signs, an accented
// "É" and an empty name all fall under "#".
TEST(ContactListEntriesTest, InitialsAndAvatarColours) {
    struct Case {
        QString name;
        QString initial;
    };
    for (const Case& c : {Case{"ana", "A"}, Case{"  Ana", "A"}, Case{"+1 212", "#"}, Case{"7-Eleven", "#"},
                          Case{"Émile", "#"}, Case{"", "#"}}) {
        EXPECT_EQ(ContactListEntries::initialOf(c.name), c.initial) << c.name.toStdString();
    }
    const QList<QColor> palette{QColor(0xFF5B9BD5), QColor(0xFFE38B73), QColor(0xFF55A9AE), QColor(0xFFD6AD3C),
                                QColor(0xFF8B78C6)};
    QSet<QRgb> seen;
    // The names include a surrogate pair, a run of characters beyond ASCII and a null string; each
    // must still land on a palette colour.
    for (const QString& name : {QStringLiteral("Ana Ruiz"), QStringLiteral("Ben Ode"), QStringLiteral("Cy"),
                                QStringLiteral("\U0001F600 emoji"), QStringLiteral("ÿÿÿÿÿÿÿÿÿÿ"), QString()}) {
        const QColor colour = ContactListEntries::avatarColor(name);
        EXPECT_TRUE(palette.contains(colour)) << name.toStdString();
        seen.insert(colour.rgba());
    }
    // Guards against a function that gives every name the same colour, which would pass the
    // palette check above.
    EXPECT_GT(seen.size(), 1);
    // Fixed values: the colour of a name must not change from one run (or build) to the next.
    EXPECT_EQ(ContactListEntries::avatarColor(QStringLiteral("Ana Ruiz")), palette[4]);
    EXPECT_EQ(ContactListEntries::avatarColor(QStringLiteral("Ben Ode")), palette[1]);
    EXPECT_EQ(ContactListEntries::avatarColor(QStringLiteral("Cy")), palette[3]);
}

}  // namespace
}  // namespace zelmo::test
