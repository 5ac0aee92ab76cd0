/*
 * Runs the e-mail pages against a live local backend, signed in as its super admin. Each test
 * works the page through its widgets and then asks the database directly, so what was stored is
 * checked without going through the app's own reading code. Since the backend is shared with other
 * tests, the checks are tied to a scratch category or to the signed-in user's address. Answers
 * come in real time, so the tests wait for conditions and do not step a clock.
 */
#include "screen_fixture.h"

#include "features/email/presentation/email_category_tile.h"
#include "features/email/presentation/email_log_list.h"
#include "features/email/presentation/email_screen_providers.h"
#include "features/email/presentation/email_template_editor.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "features/email/presentation/smtp_status_banner.h"
#include "core/notifications/toast_bar.h"
#include "features/auth/application/session_controller.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// The local backend's accounts, reached from a page test.
struct Backend : zelmo::testing::BackendTest {
    // Backend is a plain member and is never run as a test, but GoogleTest's base class leaves
    // TestBody() pure, so it needs a body before an object can be made. The using lines make the
    // inherited helpers public for the fixture.
    void TestBody() override {}
    using BackendTest::SetUp;
    using BackendTest::signedIn;
    using BackendTest::uniqueTag;
};

// The e-mail pages against the local backend, signed in as its super admin.
class EmailScreensBackendTest : public test::ScreenFixture {
protected:
    // The order counts: SetUp() is called by hand because GoogleTest calls it just for the running
    // test, the client is signed in before the container starts, and the profile needs the id of
    // that sign-in.
    EmailScreensBackendTest() {
        backend.SetUp();
        client = backend.signedIn(QStringLiteral("super_admin"));
        startContainer({});
        const QString id = client->auth().currentUserId().value_or(QString());
        Profile::Fields fields;
        fields.id = id;
        fields.fullName = QStringLiteral("Super Admin");
        // The address is read from the database, so the test e-mail further down goes to the
        // account's real address.
        fields.email = BackendDatabase::query("select email from auth.users where id = $1", {id}).value(0).value(0);
        fields.role = AppRole::superAdmin;
        signInAs(Profile(fields));
    }
    // Closes the page while the fixture's own members still exist; they are destroyed right after
    // this body.
    ~EmailScreensBackendTest() override { closeScreen(); }

    // The signed-in user's profile as the backend holds it.
    Profile profile() const { return container->read(currentProfileProvider).value(); }

    QString toastText() const { return toasts().isEmpty() ? QString() : toasts().last()->message(); }

    Backend backend;
};

TEST_F(EmailScreensBackendTest, ATemplateWrittenOnThePageIsStoredAndShownReady) {
    const zelmo::testing::ScratchBookingCategory category(Backend::uniqueTag());
    // Selected before the page opens. The wait below still compares the id, since an editor may be
    // there before the new category has loaded.
    container->notifier(email_templates::selectedCategoryProvider).set(category.id());
    auto* screen = open<EmailTemplatesScreen>(1500, 900);
    ASSERT_TRUE(waitFor([&] { return screen->editor() && screen->editor()->categoryId() == category.id(); }));
    EmailTemplateEditor* editor = screen->editor();
    // The blanks around the subject are there to be trimmed: the stored value checked below has
    // none.
    editor->subjectField()->setText(QStringLiteral("  Your booking {{booking_reference}} "));
    editor->bodyField()->setPlainText(QStringLiteral("<p>Hi {{first_name}}</p>"));
    editor->ccField()->setText(QStringLiteral("desk@example.com; ops@example.com"));
    editor->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving() && !toasts().isEmpty(); }));
    EXPECT_TRUE(toastText().endsWith(QStringLiteral(" template saved."))) << toastText().toStdString();
    // The cast returns the address list as JSON text, so the expected string has to match its
    // spacing, with a blank after the comma.
    EXPECT_EQ(BackendDatabase::query("select subject, cc::text from public.email_templates where category_id = $1",
                                     {category.id()})
                  .value(0),
              (QStringList{QStringLiteral("Your booking {{booking_reference}}"),
                           QStringLiteral(R"(["desk@example.com", "ops@example.com"])")}));
    // The tile follows the templates as read again after the save, which can come later than the
    // toast.
    ASSERT_TRUE(waitFor([&] {
        for (EmailCategoryTile* tile : screen->tiles()) {
            if (tile->categoryId() == category.id()) {
                return tile->shownState() == QStringLiteral("Ready");
            }
        }
        return false;
    }));
    EXPECT_TRUE(editor->attachments()) << "the same editor, now with a template to attach files to";
}

TEST_F(EmailScreensBackendTest, TheSettingsRowFillsTheFormAndSavesBack) {
    // Read before the page opens, as the values the form must show. The port is cast to text so
    // that it compares directly with the field.
    const QStringList stored =
        BackendDatabase::query("select host, port::text from public.smtp_settings").value(0);
    auto* screen = open<SmtpSettingsScreen>(1280, 1400);
    ASSERT_TRUE(waitFor([&] { return screen->form() != nullptr; }));
    SmtpSettingsForm* form = screen->form();
    EXPECT_EQ(form->hostField()->text(), stored.value(0));
    EXPECT_EQ(form->portField()->text(), stored.value(1));
    // The page has the server look at the password secret before reading the row, so the row's flag is
    // read again now.
    const QString passwordSet =
        BackendDatabase::query("select password_set::text from public.smtp_settings").value(0).value(0);
    // Compares two truths, so it fails both when the banner misses an unset password and when it
    // reports one that is set.
    EXPECT_EQ(form->banner()->state() == SmtpStatusBanner::State::noPassword, passwordSet == QStringLiteral("false"));
    // Nothing is edited first, so the save writes back what the form was filled with and leaves
    // the server settings usable for the test e-mail.
    form->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !form->isSaving() && !toasts().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("SMTP settings saved."));
    // The skeleton may be the content itself or lie inside it, and findChildren() looks at
    // descendants alone, hence two checks. The log has to be loaded here, or the change from
    // skeleton to first list would later pass for the reload.
    ASSERT_TRUE(waitFor([&] { return qobject_cast<TableSkeleton*>(screen->logList()->content()) == nullptr &&
                                     screen->logList()->content()->findChildren<TableSkeleton*>().isEmpty(); }));

    // A test e-mail goes to the signed-in user through the stored settings and shows in the log.
    ASSERT_TRUE(form->testButton()->isEnabled()) << "the demo settings can send";
    const QString address = profile().email();
    // Kept for comparing addresses and never dereferenced, because the widget may be gone once the
    // log is read again.
    const QWidget* logBefore = screen->logList()->content();
    form->testButton()->click();
    // Sending goes through a real mail server, so this wait gets its own, generous limit.
    ASSERT_TRUE(waitFor([&] { return !form->isTesting(); }, 30000));
    EXPECT_EQ(toastText(), QStringLiteral("Test email sent to ") + address + QStringLiteral("."));
    EXPECT_TRUE(BackendDatabase::latestMail(address).has_value());
    EXPECT_EQ(BackendDatabase::query("select status from public.email_logs where recipient = $1 "
                                     "order by created_at desc limit 1",
                                     {address})
                  .value(0)
                  .value(0),
              QStringLiteral("sent"));
    // The log is read again (other tests' entries may be newer than this one, so its row is not looked for).
    EXPECT_TRUE(waitFor([&] {
        // A different widget shows that the list was rebuilt; the absence of a skeleton shows that
        // the rebuilt list has finished loading.
        return screen->logList()->content() != logBefore &&
               screen->logList()->content()->findChildren<TableSkeleton*>().isEmpty();
    }));
}

}  // namespace
