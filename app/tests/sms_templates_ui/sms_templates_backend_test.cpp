/*
 * Runs the SMS templates page against the local Supabase backend instead of a scripted one. Set-up
 * signs a client in as super admin and starts the page's container with the same user; the test
 * puts rows straight into the database, reads them through the page, makes one more in the dialog
 * and looks it up in the database. Names of templates begin with a tag unique to the run, by which
 * they are told from other data and deleted at the end.
 */
#include "screen_fixture.h"

#include "features/sms/presentation/sms_templates_dialog.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/sms/presentation/sms_templates_tile.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/text_field.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// Reads the demo accounts of the running local backend.
struct Backend : zelmo::testing::BackendTest {
    using BackendTest::newClient;
    using BackendTest::SetUp;
    using BackendTest::signedIn;
    using BackendTest::uniqueTag;
    // A GoogleTest fixture is abstract until it has a test body. The empty one lets Backend be a
    // plain member of the test class below, and the using lines above make the helpers callable
    // from there.
    void TestBody() override {}
};

// The page as a super admin against the local backend: stored templates load and group, and a
// template made in the dialog is stored and listed.
class SmsTemplatesBackendTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        backend.SetUp();
        if (HasFatalFailure() || HasFailure()) {
            GTEST_SKIP() << "no local backend";
        }
        // Set only once the backend is known to be there, so an empty tag tells TearDown that no
        // rows were written.
        tag = Backend::uniqueTag();
        client = backend.signedIn(QStringLiteral("super_admin"));
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/sms-templates")}, QStringLiteral("/sms-templates"));
        // Takes the user id from the client's session, so the page's user and the one the backend
        // sees are the same.
        signIn(AppRole::superAdmin, client->auth().currentUserId().value_or(QString()));
    }
    void TearDown() override {
        closeScreen();
        // With an empty tag the pattern would be a bare "%" and delete all templates. The prefix
        // match also catches the one made in the dialog.
        if (!tag.isEmpty()) {
            BackendDatabase::query("delete from public.sms_templates where name like $1", {tag + u'%'});
        }
    }

    // Returns null when no such dialog is visible, which the test also uses to see that saving has
    // closed it.
    SmsTemplatesDialog* openDialog() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<SmsTemplatesDialog*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    Backend backend;
    QString tag;
};

TEST_F(SmsTemplatesBackendTest, StoredTemplatesGroupAndANewOneIsStored) {
    const zelmo::testing::ScratchBookingCategory category(tag);
    // One template is linked to the scratch category and one to none, so the page has both kinds
    // to group.
    BackendDatabase::query("insert into public.sms_templates (name, category, body, booking_category_id, is_active) "
                           "values ($1, 'custom', 'Confirmed, {{first_name}}.', $2, true), "
                           "($3, 'custom', 'Hello {{first_name}}.', null, true)",
                           {tag + QStringLiteral(" confirmation"), category.id(), tag + QStringLiteral(" greeting")});
    auto* page = open<SmsTemplatesScreen>(1280, 800);
    // Waits for at least two tiles, as the database may hold other templates; for the same reason
    // the checks look for names and not for an exact list. The limit is ten seconds because the
    // replies come from a real server.
    ASSERT_TRUE(waitFor([&] { return page->tiles().size() >= 2; }, 10000));
    QStringList linked;
    for (const SmsTemplatesTile* tile : page->tiles()) {
        if (tile->smsTemplate().bookingCategoryId) {
            linked.append(tile->smsTemplate().name);
        }
    }
    EXPECT_TRUE(linked.contains(tag + QStringLiteral(" confirmation"))) << linked.join(u'|').toStdString();
    EXPECT_TRUE(labelTexts(page->content()).contains(QStringLiteral("Booking confirmation texts")));

    for (QPushButton* button : page->header()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("New Template")) {
            button->click();
        }
    }
    settle();
    SmsTemplatesDialog* form = openDialog();
    ASSERT_NE(form, nullptr);
    // The active categories are on offer.
    EXPECT_GT(form->categoryDropdown()->combo()->count(), 1);
    form->nameField()->setText(tag + QStringLiteral(" reminder"));
    form->bodyEdit()->setPlainText(QStringLiteral("See you {{appointment_date}}, {{first_name}}."));
    form->saveButton()->click();
    // The dialog closing and the new tile appearing are awaited one after the other, since the
    // list may be read again after the dialog has gone.
    ASSERT_TRUE(waitFor([&] { return openDialog() == nullptr; }, 10000));
    ASSERT_TRUE(waitFor(
        [&] {
            for (const SmsTemplatesTile* tile : page->tiles()) {
                if (tile->smsTemplate().name == tag + QStringLiteral(" reminder")) {
                    return true;
                }
            }
            return false;
        },
        10000));
    // The test enters just a name and a text. The category "custom" is therefore stored without
    // being chosen here, and the variables are the two placeholders found in the text.
    const auto stored = BackendDatabase::query("select category, variables::text from public.sms_templates where name = $1",
                                               {tag + QStringLiteral(" reminder")});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).at(0), QStringLiteral("custom"));
    EXPECT_EQ(stored.at(0).at(1), QStringLiteral("[\"appointment_date\", \"first_name\"]"));
}

}  // namespace
