/*
 * Saves pictures of the contacts screens, dialogs and forms in their various states. The fixture's
 * constructor loads the fake backend with contacts, calls, messages and notes; each test then
 * brings the screen or a dialog into one state and calls `shoot`, which waits for the loads before
 * saving. The assertions only make sure that the widget to be pictured exists, so how a picture
 * looks is not checked here. Themes are applied to the whole application, so the destructor puts
 * the light one back.
 */
#include "contacts_ui_fixture.h"
#include "../widgets/ui_shot.h"

#include "core/theme/app_theme.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail.h"
#include "features/contacts/presentation/contact_detail_dialog.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "features/contacts/presentation/contact_dnc_toggle.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contact_phone_field.h"
#include "features/contacts/presentation/contacts_desktop.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/contacts/presentation/mobile_contact_list.h"
#include "features/contacts/presentation/mobile_contacts.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/switch_row.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace zelmo::test {
namespace {

// The macro has to expand to a string literal, because it is joined with the text beside it when
// the code is compiled.
const QString kFolder = QStringLiteral(ZELMO_UI_SHOTS_DIR "/contacts");

// A free coroutine that takes the contact by value, so the contact lives in the coroutine's frame
// for as long as the form is open. The context and the container are plain pointers and must
// outlive the form.
QCoro::Task<> showForm(QWidget* context, state::ProviderContainer* container, std::optional<Contact> existing) {
    co_await ContactFormDialog::show(context, *container, std::move(existing));
}

class ContactsShotsTest : public ContactsUiFixture {
protected:
    // Each contact shows a different case: Ana has nearly every field set, Ben is do-not-call and
    // opted out of texts, cy has a lower-case name and a foreign number, Dora is archived, one
    // name starts with a digit and the last has no name at all.
    ContactsShotsTest() {
        const auto make = [this](const char* id, const char* name, const char* phone, const char* status) {
            ContactRow row = person(QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(phone));
            row.status = QString::fromLatin1(status);
            return row;
        };
        ContactRow ana = make("c1", "Ana Ruiz", "(212) 555-0101", "active");
        ana.company = QStringLiteral("Ruiz & Co");
        ana.email = QStringLiteral("ana@ruiz.example");
        ana.phoneMobile = QStringLiteral("2125550199");
        ana.city = QStringLiteral("Brooklyn");
        ana.state = QStringLiteral("NY");
        ana.zip = QStringLiteral("11201");
        ana.timezone = QStringLiteral("America/New_York");
        ana.tags = {QStringLiteral("vip"), QStringLiteral("renewal")};
        ana.assignedName = QStringLiteral("Dana Demo");
        // Counted back from the fixture's clock, not from the real time.
        ana.lastContactedAt = clock.now().addSecs(-3 * 3600);
        ContactRow ben = make("c2", "Ben Ode", "2125550102", "dnc");
        ben.company = QStringLiteral("Ode Logistics");
        ben.smsOptedOut = true;
        ContactRow cy = make("c3", "cy park", "+44 20 7946 0958", "new");
        cy.email = QStringLiteral("cy@park.example");
        ContactRow dora = make("c4", "Dora Lang", "2125550104", "archived");
        dora.lastContactedAt = clock.now().addDays(-12);
        ContactRow eve = make("c5", "Eve Stone", "2125550105", "active");
        eve.company = QStringLiteral("Stone Dental");
        eve.assignedName = QStringLiteral("Sam Second");
        ContactRow seven = make("c6", "7-Eleven Store 114", "2125550106", "new");
        ContactRow anon = make("c7", "", "+12125550107", "new");
        contacts = {ana, ben, cy, dora, eve, seven, anon};
        tags = {QStringLiteral("renewal"), QStringLiteral("vip")};
        // One call is complete, with 312 seconds, an outcome and notes; the other went unanswered
        // and has null in those fields. In order of time the entries of all three lists run t2,
        // t4, t1, t3, so calls, messages and notes interleave.
        calls = Json::array({{{"id", "t1"}, {"direction", "inbound"}, {"status", "completed"}, {"started_at", "2026-03-05T12:00:00Z"},
                              {"duration_seconds", 312}, {"disposition", "Interested"}, {"notes", "Asked for the renewal price"},
                              {"agent", {{"full_name", "Dana Demo"}}}},
                             {{"id", "t2"}, {"direction", "outbound"}, {"status", "no_answer"}, {"started_at", "2026-03-03T16:10:00Z"},
                              {"duration_seconds", nullptr}, {"disposition", nullptr}, {"notes", nullptr},
                              {"agent", {{"full_name", "Sam Second"}}}}});
        messages = Json::array({{{"id", "t3"}, {"direction", "outbound"}, {"body", "Thanks Ana, the quote is in your inbox."},
                                 {"status", "delivered"}, {"created_at", "2026-03-05T12:20:00Z"},
                                 {"agent", {{"full_name", "Dana Demo"}}}}});
        notes = Json::array({{{"id", "t4"}, {"body", "Prefers calls before noon. Decision maker for the Brooklyn office."},
                              {"created_at", "2026-03-04T09:00:00Z"}, {"author", {{"full_name", "Dana Demo"}}}}});
    }

    // A theme set on `qApp` would otherwise stay for the next test in the same process.
    ~ContactsShotsTest() override { AppTheme::light().applyTo(*qApp); }

    // Starts the form's coroutine and returns the dialog it put up, or null if none is visible,
    // which callers assert on. The task stays in `m_pending` because it is unfinished until the
    // form closes.
    ContactFormDialog* openForm(std::optional<Contact> existing = std::nullopt) {
        m_pending.emplace_back(showForm(shownScreen(), container.get(), std::move(existing)));
        return shownDialog<ContactFormDialog>();
    }

    // Settling first means that a caller can change something and shoot at once, without waiting
    // itself.
    void shoot(QWidget* widget, const QString& name) {
        settleLoads();
        saveUiShot(widget, kFolder, name);
    }

private:
    std::vector<QCoro::Task<>> m_pending;
};

TEST_F(ContactsShotsTest, ContactsScreens) {
    // Chosen before the screen opens, so that the wide layout comes up with Ana already in its
    // detail column.
    container->notifier(selectedContactProvider).set(QStringLiteral("c1"));
    open<ContactsScreen>(1280, 860);
    shoot(window.get(), QStringLiteral("contacts-1280-timeline"));
    open<ContactsScreen>(1000, 760);
    shoot(window.get(), QStringLiteral("contacts-1000"));
    auto* phone = open<ContactsScreen>(599, 900);
    shoot(window.get(), QStringLiteral("contacts-599-letter-headers"));
    ASSERT_NE(phone->mobile()->list(), nullptr);
    // Opens the detail directly instead of clicking a row. The fixture's row goes through JSON to
    // become the `Contact` that the screen works with.
    phone->mobile()->openContact(Contact::fromMap(contacts[0].toJson()));
    settleLoads();
    ASSERT_NE(phone->mobile()->openDialog(), nullptr);
    shoot(phone->mobile()->openDialog(), QStringLiteral("contacts-phone-detail-dialog"));
    phone->mobile()->openDialog()->reject();
}

// Shows loading, failure and emptiness on one open screen, in that order.
TEST_F(ContactsShotsTest, States) {
    transport->clock = &clock;
    // The delay is measured on the fixture's clock, which stands still until it is advanced. The
    // first picture can therefore settle as long as it likes and still show the loading state.
    transport->latency = std::chrono::seconds(5);
    open<ContactsScreen>(1000, 700);
    shoot(window.get(), QStringLiteral("contacts-loading"));
    // Six seconds go past the five of the delay, so the held reply arrives. The delay is then set
    // to zero so that the reloads below are answered at once.
    clock.advance(std::chrono::seconds(6));
    transport->latency = std::chrono::milliseconds(0);
    settleLoads();

    failing = {QStringLiteral("/contacts")};
    // Drops the loaded list so that the screen asks again; changing `failing` or `contacts` alone
    // would leave the old rows in place.
    container->invalidate(contactsProvider);
    shoot(window.get(), QStringLiteral("contacts-error"));

    failing.clear();
    contacts.clear();
    container->invalidate(contactsProvider);
    shoot(window.get(), QStringLiteral("contacts-empty"));
}

TEST_F(ContactsShotsTest, Forms) {
    // The form only needs a window to open over, so an empty widget stands in for the screen.
    show(new QWidget, 1000, 800);
    ContactFormDialog* wide = openForm(Contact::fromMap(contacts[0].toJson()));
    ASSERT_NE(wide, nullptr);
    shoot(wide, QStringLiteral("contact-form-wide"));
    choose(wide->statusChoice(), 2);
    // The notice has to be laid out before the scroll area can bring it into view for the picture.
    settleLoads();
    wide->findChild<QScrollArea*>()->ensureWidgetVisible(wide->dncNotice());
    shoot(wide, QStringLiteral("contact-form-dnc-notice"));
    wide->cancelButton()->click();
    settleLoads();

    ContactFormDialog* errors = openForm();
    ASSERT_NE(errors, nullptr);
    // A number that is too short and an address without a dot in its domain. Saving then marks the
    // fields and leaves the form open, which is what the picture needs.
    errors->primaryPhone()->setText(QStringLiteral("12345"));
    errors->emailField()->setText(QStringLiteral("ana@example"));
    errors->saveButton()->click();
    shoot(errors, QStringLiteral("contact-form-field-errors"));
    errors->cancelButton()->click();
    settleLoads();

    // A narrow window gives the phone form, which is closed here through its icon button instead
    // of the cancel button.
    resizeWindow(420, 800);
    ContactFormDialog* phone = openForm();
    ASSERT_NE(phone, nullptr);
    phone->primaryPhone()->setText(QStringLiteral("(212) 555-0101"));
    shoot(phone, QStringLiteral("contact-form-phone"));
    phone->closeIconButton()->click();
    settleLoads();
}

// Uses the detail panel alone, without the screen around it. Ana is not blocked yet, so the switch
// asks for confirmation first, and the dialog is dismissed without confirming.
TEST_F(ContactsShotsTest, DoNotCallConfirmation) {
    auto* panel = new ContactDetailPanel(*container, *router, QStringLiteral("c1"));
    show(panel, 480, 900);
    ASSERT_NE(panel->detail(), nullptr);
    panel->detail()->dncToggle()->row()->toggle()->click();
    ConfirmDialog* confirm = shownDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    shoot(confirm, QStringLiteral("dnc-confirmation"));
    confirm->dismissButton()->click();
    settleLoads();
}

TEST_F(ContactsShotsTest, Dark) {
    // Applied before the screen is built, so that its widgets start out with the dark theme.
    AppTheme::dark().applyTo(*qApp);
    container->notifier(selectedContactProvider).set(QStringLiteral("c1"));
    open<ContactsScreen>(1280, 860);
    shoot(window.get(), QStringLiteral("contacts-1280-dark"));
}

}  // namespace
}  // namespace zelmo::test
