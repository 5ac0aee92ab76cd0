/*
 * Exercises the form for adding and editing a contact: how it is prefilled, what it refuses, what
 * it sends and what it reports on closing. Forms are opened through an awaited call whose outcome
 * lands in a shared optional, written only when the form closes. Tests fill fields, press save or
 * cancel, settle the loads, then compare field errors, request bodies and that outcome. A form
 * left open by a refused save is cancelled before the next one opens. The closing test starts from
 * the phone number menu instead and covers the contact picker too.
 */
#include "contacts_ui_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contact_phone_field.h"
#include "features/contacts/presentation/contact_picker_dialog.h"
#include "features/softphone/presentation/number_actions.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelmo::test {
namespace {

// Suspends while the form is open and writes through result only after it closes, so result and
// the container must outlive the task. The contact and the number are taken by value, which gives
// the coroutine its own copies across the suspension.
QCoro::Task<> showForm(std::optional<bool>* result, QWidget* context, state::ProviderContainer* container,
                       std::optional<Contact> existing, std::optional<QString> initialPhone) {
    *result = co_await ContactFormDialog::show(context, *container, std::move(existing), std::move(initialPhone));
}

class ContactFormTest : public ContactsUiFixture {
protected:
    // An empty host for the forms to open over. At 1000 wide it keeps them in the dialog layout
    // rather than the full-screen one used below 600.
    ContactFormTest() { show(new QWidget, 1000); }

    // Goes through the row's JSON instead of copying fields, so the form is handed a contact
    // parsed from a map, as one read from the backend would be.
    Contact stored(const ContactRow& row) { return Contact::fromMap(row.toJson()); }

    // Opens the form the way the pages do and returns it once shown.
    ContactFormDialog* openForm(std::optional<Contact> existing = std::nullopt,
                                std::optional<QString> initialPhone = std::nullopt) {
        // The task is kept rather than dropped, since the form is still being awaited when this
        // returns. The outcome of an earlier form is not cleared here.
        m_pending.emplace_back(showForm(&result, shownScreen(), container.get(), std::move(existing), std::move(initialPhone)));
        return shownDialog<ContactFormDialog>();
    }

    // Empty until a form closes, then false after a cancel and true after a save that went
    // through.
    std::optional<bool> result;

private:
    // Declared after result, so the tasks are destroyed before the optional they point to.
    std::vector<QCoro::Task<>> m_pending;
};

TEST_F(ContactFormTest, ADialledNumberGoesIntoTheFirstFreeSlot) {
    struct Case {
        std::optional<QString> primary, mobile, alternate;
        std::optional<QString> dialled;
        QString wantPrimary, wantMobile, wantAlternate;
    };
    const QString n = QStringLiteral("2125550177");
    // Slots are tried in the order primary, mobile, alternate. With all three taken, the alternate
    // gives way: 2125550103 is replaced by the dialled number. An empty primary wins even when the
    // mobile is filled, and a dialled number of only spaces changes nothing.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt, n, n, "", ""},
        {"2125550101", std::nullopt, std::nullopt, n, "2125550101", n, ""},
        {"2125550101", "2125550102", "2125550103", n, "2125550101", "2125550102", n},
        {std::nullopt, "2125550102", std::nullopt, n, n, "2125550102", ""},
        {"2125550101", std::nullopt, std::nullopt, QStringLiteral("   "), "2125550101", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialled.value_or(QString()).toStdString() + " into " + c.primary.value_or("-").toStdString() +
                     "/" + c.mobile.value_or("-").toStdString());
        // The three slots are overwritten from the case below, so a nullopt there means no number
        // at all rather than empty text.
        ContactRow row = person(QStringLiteral("c1"), QStringLiteral("Ana"), QString());
        row.phonePrimary = c.primary;
        row.phoneMobile = c.mobile;
        row.phoneAlt = c.alternate;
        ContactFormDialog* form = openForm(stored(row), c.dialled);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->primaryPhone()->text(), c.wantPrimary);
        EXPECT_EQ(form->mobilePhone()->text(), c.wantMobile);
        EXPECT_EQ(form->alternatePhone()->text(), c.wantAlternate);
        // Closes this form so that the next pass finds its own, and completes the awaited call
        // that sets result to false.
        form->cancelButton()->click();
        settleLoads();
        EXPECT_EQ(result, std::optional<bool>(false));
    }
    EXPECT_TRUE(sent(QStringLiteral("/contacts"), "PATCH").empty()) << "nothing is written until saved";
}

TEST_F(ContactFormTest, SavingChecksEveryFieldFirst) {
    struct Case {
        QString name, primary, email;
        QString nameError, primaryError, emailError;
    };
    // An empty email is accepted, but one that is filled in needs a dot in its domain, no spaces
    // and a single @. The second row shows that the number and the email are both reported by one
    // save.
    const std::vector<Case> cases{
        {"", "", "", "Full name is required", "Primary phone is required", ""},
        {"Ana", "12345", "ana@example", "", "Not a dialable number", "Enter a valid email address"},
        {"Ana", "2125550101", "ana @example.com", "", "", "Enter a valid email address"},
        {"Ana", "2125550101", "a@b@c.com", "", "", "Enter a valid email address"},
    };
    // One form serves all the cases, so each pass also shows that old errors go away: the name
    // error from the first row must be gone in the second.
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + "|" + c.primary.toStdString() + "|" + c.email.toStdString());
        form->fullNameField()->setText(c.name);
        form->primaryPhone()->setText(c.primary);
        form->emailField()->setText(c.email);
        form->saveButton()->click();
        settleLoads();
        EXPECT_EQ(form->fullNameField()->error().value_or(QString()), c.nameError);
        EXPECT_EQ(form->primaryPhone()->error().value_or(QString()), c.primaryError);
        EXPECT_EQ(form->emailField()->error().value_or(QString()), c.emailError);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(sent(QStringLiteral("/contacts"), "POST").empty());
}

TEST_F(ContactFormTest, PhoneFieldsSayHowTheNumberWillBeStored) {
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    // Typed key by key, punctuation included; the helper shows the digits alone with +1 in front.
    QTest::keyClicks(form->primaryPhone()->input(), QStringLiteral("(212) 555-0101"));
    EXPECT_EQ(form->primaryPhone()->helper(), QStringLiteral("Stored as +12125550101"));
    form->mobilePhone()->setText(QStringLiteral("12345"));
    EXPECT_EQ(form->mobilePhone()->helper(), QStringLiteral("Not recognised as a dialable number"));
    // Spaces count as an empty field, which gets no helper text instead of a warning.
    form->mobilePhone()->setText(QStringLiteral("  "));
    EXPECT_TRUE(form->mobilePhone()->helper().isEmpty());
}

// A name is tidied when the field is left, and only when it was typed all in one case.
TEST_F(ContactFormTest, ANameKeepsTheCapitalsTyped) {
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    // The all-lower-case name gets a capital on every word, so "de la" becomes "De La". The second
    // already mixes cases and must keep its small "de la".
    const std::pair<const char*, const char*> cases[] = {{"ana de la cruz", "Ana De La Cruz"}, {"Ana de la Cruz", "Ana de la Cruz"}};
    for (const auto& [typed, shown] : cases) {
        QLineEdit* name = form->fullNameField()->input();
        name->clear();
        QTest::keyClicks(name, QString::fromUtf8(typed));
        EXPECT_EQ(name->text(), QString::fromUtf8(typed)) << "as typed until the field is left";
        // Emitted by hand to stand for leaving the field, since the key clicks alone do not move
        // the focus away.
        emit name->editingFinished();
        EXPECT_EQ(name->text(), QString::fromUtf8(shown));
    }
}

// The tick under a number and the number written are decided alike: what the form accepts is what
// the save stores, and short forms that have an E.164 text but reach no one are refused up front.
TEST_F(ContactFormTest, ANumberTheFormAcceptsIsTheNumberStored) {
    // A stored value of nullopt marks a number that must be refused.
    struct Case {
        QString typed;
        std::optional<QString> stored;
    };
    // "555-0101" lacks an area code, and "212555O1O1abc" holds the letter O where zeros would be,
    // so letters are neither dropped nor read as digits. A number with its own country code keeps
    // it, and a ten-digit one gains +1.
    const std::vector<Case> cases{
        {"+12345", std::nullopt},
        {"00", std::nullopt},
        {"555-0101", std::nullopt},
        {"212555O1O1abc", std::nullopt},
        {"+44 20 7183 8750", "+442071838750"},
        {"(212) 555-0101", "+12125550101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Two of the cases insert a contact, so the log is emptied to let each of them expect
        // exactly one POST.
        transport->requests.clear();
        ContactFormDialog* form = openForm();
        ASSERT_NE(form, nullptr);
        form->fullNameField()->setText(QStringLiteral("Ana"));
        form->primaryPhone()->setText(c.typed);
        // Read before saving: the helper has to foretell the very text that is compared with the
        // request body below.
        EXPECT_EQ(form->primaryPhone()->helper(),
                  c.stored ? QStringLiteral("Stored as ") + *c.stored : QStringLiteral("Not recognised as a dialable number"));
        form->saveButton()->click();
        settleLoads();
        const std::vector<supabase::HttpRequest> inserts = sent(QStringLiteral("/contacts"), "POST");
        if (!c.stored) {
            EXPECT_EQ(form->primaryPhone()->error().value_or(QString()), QStringLiteral("Not a dialable number"));
            EXPECT_TRUE(inserts.empty());
            // A refused form stays open and has to be closed here, whereas an accepted save closes
            // it.
            form->cancelButton()->click();
            settleLoads();
            continue;
        }
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_EQ(bodyOf(inserts.front()).at("phone_primary"), c.stored->toStdString());
    }
}

TEST_F(ContactFormTest, TheDoNotCallNoticeFollowsTheChosenStatus) {
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    // Asks whether the notice is hidden relative to the form, so the answer does not depend on
    // whether the form itself is on screen.
    EXPECT_FALSE(form->dncNotice()->isVisibleTo(form));
    // Choices are picked by position, and index 2 is the one the edit test below sees sent as
    // "dnc". Reordering the list would break both tests.
    choose(form->statusChoice(), 2);
    EXPECT_TRUE(form->dncNotice()->isVisibleTo(form));
    choose(form->statusChoice(), 1);
    EXPECT_FALSE(form->dncNotice()->isVisibleTo(form));
}

TEST_F(ContactFormTest, AnEditKeepsItsAssignedUserAndSendsTagsAsTyped) {
    ContactRow row = person(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("2125550101"));
    // The test never touches the assigned user in the form, so finding it in the request shows
    // that an edit carries it along instead of clearing it.
    row.assignedUserId = kOwnId;
    row.tags = {QStringLiteral("vip")};
    contacts = {row};
    ContactFormDialog* form = openForm(stored(row));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit contact"));
    EXPECT_EQ(form->saveButton()->label(), QStringLiteral("Save changes"));
    EXPECT_EQ(form->tagsField()->text(), QStringLiteral("vip"));
    // Splitting at the commas gives vip, a blank, lead, vip and a blank. Blanks are dropped and
    // the rest trimmed, but order and the repeated vip are kept, leaving three tags.
    form->tagsField()->setText(QStringLiteral(" vip, ,lead,vip ,"));
    // A company of only spaces is sent as null, not as empty text.
    form->companyField()->setText(QStringLiteral("  "));
    choose(form->statusChoice(), 2);
    form->saveButton()->click();
    settleLoads();
    EXPECT_EQ(result, std::optional<bool>(true));
    const std::vector<supabase::HttpRequest> patches = sent(QStringLiteral("/contacts"), "PATCH");
    ASSERT_EQ(patches.size(), 1u);
    const Json body = bodyOf(patches.front());
    EXPECT_EQ(body.at("tags"), Json::array({"vip", "lead", "vip"}));
    EXPECT_EQ(body.at("assigned_user_id"), kOwnId.toStdString());
    EXPECT_EQ(body.at("status"), "dnc");
    EXPECT_TRUE(body.at("company").is_null());

    // A new contact has no assigned user to carry over, so the field goes out as null.
    ContactFormDialog* fresh = openForm();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("Add contact"));
    EXPECT_EQ(fresh->saveButton()->label(), QStringLiteral("Create contact"));
    fresh->fullNameField()->setText(QStringLiteral("Ben"));
    fresh->primaryPhone()->setText(QStringLiteral("(212) 555-0102"));
    fresh->saveButton()->click();
    settleLoads();
    const std::vector<supabase::HttpRequest> inserts = sent(QStringLiteral("/contacts"), "POST");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_TRUE(bodyOf(inserts.front()).at("assigned_user_id").is_null());
    EXPECT_EQ(bodyOf(inserts.front()).at("phone_primary"), "+12125550102");
}

TEST_F(ContactFormTest, AFailedSaveKeepsTheFormOpenWithEverythingTyped) {
    failing = {QStringLiteral("/contacts")};
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    form->fullNameField()->setText(QStringLiteral("Ben"));
    form->primaryPhone()->setText(QStringLiteral("2125550102"));
    form->saveButton()->click();
    settleLoads();
    EXPECT_TRUE(form->isVisible());
    // No outcome yet, because the awaited call is still waiting for the form to close.
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(form->fullNameField()->text(), QStringLiteral("Ben"));
    // The button has to be usable again so that the same entries can be sent once more.
    EXPECT_TRUE(form->saveButton()->isEnabled());
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().back()->kind(), ToastKind::error);
    form->cancelButton()->click();
    settleLoads();
}

// The server keeps one contact per primary number; the form says whose number it is, under the field
// and above the form, and stays open with everything typed.
TEST_F(ContactFormTest, ANumberAnotherContactHasIsRefusedNamingThatContact) {
    contacts = {person(QStringLiteral("c-ada"), QStringLiteral("Ada Answers"), QStringLiteral("+12125550101"))};
    // Has the form of PostgreSQL's unique violation, code 23505. It gives the number but not its
    // owner, so the name in the message has to come from the contacts themselves.
    insertRefusal = Json{{"code", "23505"},
                         {"message", "duplicate key value violates unique constraint \"contacts_primary_e164_key\""},
                         {"details", "Key (phone_primary_e164)=(+12125550101) already exists."}};
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    form->fullNameField()->setText(QStringLiteral("Ben"));
    form->primaryPhone()->setText(QStringLiteral("(212) 555-0101"));
    form->saveButton()->click();
    settleLoads();
    const QString said = QStringLiteral("Ada Answers already has the number (212) 555-0101.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(form->primaryPhone()->helper(), said);
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().back()->message(), said);
    form->cancelButton()->click();
    settleLoads();
}

TEST_F(ContactFormTest, BelowSixHundredPixelsTheFormCoversTheWindow) {
    // Done before the form opens, so that it starts out in the narrow layout.
    resizeWindow(420, 800);
    ContactFormDialog* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isFullScreen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New contact"));
    EXPECT_EQ(form->width(), 420);
    // In this layout the labelled save button gives way to icon buttons, which are told apart by
    // their tooltips.
    EXPECT_FALSE(form->saveButton()->isVisibleTo(form));
    ASSERT_NE(form->closeIconButton(), nullptr);
    EXPECT_EQ(form->closeIconButton()->toolTip(), QStringLiteral("Cancel"));
    EXPECT_EQ(form->saveIconButton()->toolTip(), QStringLiteral("Save"));
    // The form is still empty, so the icon has to run the same checks as the labelled button.
    form->saveIconButton()->click();
    settleLoads();
    EXPECT_EQ(form->fullNameField()->error(), std::optional<QString>(QStringLiteral("Full name is required")));
    form->closeIconButton()->click();
    settleLoads();
    EXPECT_EQ(result, std::optional<bool>(false));
}

TEST_F(ContactFormTest, CancelledPickersWriteNothing) {
    contacts = {person(QStringLiteral("c1"), QStringLiteral("Ana Ruiz"), QStringLiteral("2125550101"))};
    settleLoads();
    bool done = false;
    // The returned task is held in a local while the picker is open, and the callback reports when
    // the whole action has ended.
    auto save = NumberActionsMenu::run(NumberActionsMenu::NumberAction::save, shownScreen(), *container, *router,
                                       QStringLiteral("2125550177"), [&done] { done = true; });
    ContactPickerDialog* picker = shownDialog<ContactPickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->list()->model()->rowCount(), 1);
    // Takes the first push button found in the dialog, so this relies on Cancel coming before any
    // other.
    picker->findChild<QPushButton*>()->click();  // "Cancel"
    settleLoads();
    EXPECT_TRUE(done);
    // Cancelling the picker ends the action; it must not go on to the form.
    EXPECT_EQ(topDialog<ContactFormDialog>(), nullptr);

    // Reset so that the second action has to set it again itself.
    done = false;
    auto create = NumberActionsMenu::run(NumberActionsMenu::NumberAction::create, shownScreen(), *container, *router,
                                         QStringLiteral("2125550177"), [&done] { done = true; });
    ContactFormDialog* form = shownDialog<ContactFormDialog>();
    ASSERT_NE(form, nullptr);
    // Creating skips the picker and opens the form directly, with the number already in the
    // primary field.
    EXPECT_EQ(form->primaryPhone()->text(), QStringLiteral("2125550177"));
    form->cancelButton()->click();
    settleLoads();
    EXPECT_TRUE(done);
    EXPECT_TRUE(sent(QStringLiteral("/contacts"), "POST").empty());
    EXPECT_TRUE(sent(QStringLiteral("/contacts"), "PATCH").empty());
}

}  // namespace
}  // namespace zelmo::test
