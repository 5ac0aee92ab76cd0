/*
 * Runs the messaging widgets against the local database and checks what reaches the screen. A test
 * writes rows straight into the tables, signs a client in, builds a provider container around it
 * and mounts the widget under test in a bare window. Queries and live updates finish later, so the
 * tests run the event loop with pumpUntil until a condition holds and compare values after that.
 * Threads are found again by a random contact number and templates by a unique tag, and they are
 * deleted by that key.
 */
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "features/auth/application/session_controller.h"
#include "features/auth/domain/app_role.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/conversation_pane.h"
#include "features/sms/presentation/message_composer.h"
#include "features/sms/presentation/message_list_model.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "features/sms/presentation/template_picker_dialog.h"
#include "features/sms/presentation/thread_list.h"
#include "features/sms/presentation/thread_list_model.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/text_field.h"

#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace zelmo;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

// The messaging pages on the local backend: the conversation list, its live messages, the templates
// and the numbers a user may send from come from the real tables.
class SmsUiBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The upper bound is exclusive, so the suffix has seven digits, from 2000000 to 9999998,
        // and a number looks like +14152345678. Drawing it anew for each test makes a clash with
        // rows already in the tables unlikely.
        contactNumber =
            QStringLiteral("+1415") + QString::number(QRandomGenerator::global()->bounded(2000000, 9999999));
    }

    void TearDown() override {
        BackendDatabase::query("delete from public.sms_threads where contact_number = $1", {contactNumber});
        // The window goes first because its widgets were built on the container. The container
        // goes before the client, to which it holds a bare pointer.
        window.reset();
        container.reset();
    }

    // A container on a client signed in as `role`, with that user's profile.
    void startAs(const QString& role, AppRole appRole) {
        // Signing in comes first: the profile takes its id from the signed-in user, and the first
        // override needs the client.
        client = signedIn(role);
        Profile::Fields fields;
        fields.id = client->auth().currentUserId().value_or(QString());
        fields.fullName = QStringLiteral("Test User");
        fields.role = appRole;
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(supabaseClientProvider, client.get()),
            state::overrideWithValue(databaseRevisionProvider, 0),
            state::overrideWithValue(currentProfileProvider, std::optional(Profile(fields))),
        });
        window = std::make_unique<QWidget>();
        // A layout built with a parent widget installs itself there, which is why the tests can
        // reach it through window->layout().
        new QVBoxLayout(window.get());
        window->resize(1280, 800);
        window->show();
    }

    QString insertThread() const {
        return BackendDatabase::query(
                   "insert into public.sms_threads (our_number, contact_number, last_message_at, "
                   "last_message_preview) values ('+12125550100', $1, now(), 'Hello there') returning id",
                   {contactNumber})
            .at(0)
            .at(0);
    }

    // The message is inbound, so the contact is the sender, and the recipient is the same
    // +12125550100 that insertThread() stores as our_number.
    void insertMessage(const QString& threadId, const QString& body) const {
        BackendDatabase::query(
            "insert into public.sms_logs (thread_id, direction, from_number, to_number, body, status) "
            "values ($1, 'inbound', $2, '+12125550100', $3, 'delivered')",
            {threadId, contactNumber, body});
    }

    QString contactNumber;
    // Declared before the container, so that destruction in reverse order also leaves the client
    // alive until the container is gone.
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
};

TEST_F(SmsUiBackendTest, CentreShowsAConversationAndItsNewMessagesLive) {
    const QString thread = insertThread();
    // The body looks like markup so that the check below shows the model passing text on
    // unchanged, with no tag stripped or escaped.
    insertMessage(thread, QStringLiteral("<b>x</b><img src=x>"));
    startAs(QStringLiteral("admin"), AppRole::admin);
    // The plus sign has to be percent-encoded, since a bare one in a query can be read as a space:
    // +14152345678 travels as %2B14152345678. The route only has to exist for the location to
    // resolve; the screen itself is built by hand below.
    routing::Router router(
        {routing::Route{QStringLiteral("/sms"), [](const routing::RouteState&) -> QWidget* { return new QWidget; }}},
        routing::RouterOptions{.initialLocation = QStringLiteral("/sms?to=") + QUrl::toPercentEncoding(contactNumber)});
    auto* screen = new SmsCenterScreen(*container, router, window.get());
    window->layout()->addWidget(screen);

    // "?to=" selects the conversation; its messages stream in, and so does one written afterwards.
    ASSERT_TRUE(pumpUntil([&] { return container->read(SmsCenterScreen::_selectedThreadProvider) == thread; }));
    // The pane may not exist on the first tries, so the pointer is tested before its model is
    // used.
    ASSERT_TRUE(pumpUntil([&] { return screen->conversation() && screen->conversation()->model()->rowCount() == 1; }));
    EXPECT_EQ(screen->conversation()->model()->message(0).body, "<b>x</b><img src=x>");
    // Written once the first message is showing, so it can't be part of the first load. It must
    // land in row 1, after the older message.
    insertMessage(thread, QStringLiteral("Second"));
    ASSERT_TRUE(pumpUntil([&] { return screen->conversation()->model()->rowCount() == 2; }));
    EXPECT_EQ(screen->conversation()->model()->message(1).body, "Second");

    // Searching the number finds it in the list, with its title and header.
    screen->threadList()->searchField()->setText(contactNumber.mid(5));
    // The search text is what mid(5) leaves after dropping +1415, the seven random digits, so a
    // single row is expected. The row count is awaited too, because a value in the provider
    // doesn't yet mean that the list has been rebuilt.
    ASSERT_TRUE(pumpUntil([&] {
        return container->read(SmsCenterScreen::_filteredThreadsProvider).hasValue() &&
               screen->threadList()->model()->rowCount() == 1;
    }));
    EXPECT_EQ(screen->threadList()->model()->thread(0).id, thread);
    EXPECT_TRUE(screen->conversation()->subtitleLabel()->text().contains("via"));
    container->notifier(SmsCenterScreen::_threadSearchProvider).set(QString());
}

// The company's name comes from the backend even for an agent, who may not read the mail settings.
TEST_F(SmsUiBackendTest, ComposerInsertsAStoredTemplate) {
    // The tag lets the test find its own template among the others and delete that row alone at
    // the end.
    const QString name = uniqueTag() + QStringLiteral(" reminder");
    BackendDatabase::query(
        "insert into public.sms_templates (name, category, body) values ($1, 'reminder', 'See you "
        "{{appointment_date}}. {{company_name}}')",
        {name});
    // The expected name is read from the table, so the test follows whatever is stored there. An
    // empty one would let the last comparison pass without a name having been inserted.
    const QString company = BackendDatabase::query("select trim(from_name) from public.smtp_settings").at(0).at(0);
    ASSERT_FALSE(company.isEmpty());
    startAs(QStringLiteral("agent"), AppRole::agent);
    auto* box = new MessageComposer(*container, contactNumber, QStringLiteral("+12125550111"), false, window.get());
    window->layout()->addWidget(box);
    ASSERT_TRUE(pumpUntil([&] { return container->read(smsTemplatesProvider).hasValue(); }));
    box->templateButton()->click();
    TemplatePickerDialog* dialog = nullptr;
    // The assignment inside the condition keeps the pointer as soon as the dialog appears among
    // the composer's children. Until then findChild() gives null and the wait goes on.
    ASSERT_TRUE(pumpUntil([&] { return (dialog = box->findChild<TemplatePickerDialog*>()) != nullptr; }));
    const auto& offered = dialog->templates();
    const auto mine =
        std::find_if(offered.begin(), offered.end(), [&](const SmsTemplate& t) { return t.name == name; });
    ASSERT_NE(mine, offered.end());
    // choose() takes a position in templates(), so the iterator becomes an index: the third entry
    // gives 2. The check against end() has to come first, or the index would lie past the list.
    dialog->choose(int(mine - offered.begin()));
    // The company name is filled in, while the placeholder for the appointment date stays in the
    // text as it was stored.
    ASSERT_TRUE(pumpUntil([&] { return box->textEdit()->toPlainText() == "See you {{appointment_date}}. " + company; }))
        << box->textEdit()->toPlainText().toStdString();
    BackendDatabase::query("delete from public.sms_templates where name = $1", {name});
}

TEST_F(SmsUiBackendTest, DialogOffersTheAgentsOwnAndSharedNumbers) {
    startAs(QStringLiteral("agent"), AppRole::agent);
    auto* dialog = new NewMessageDialog(*container, QStringLiteral("(415) 555-2671"), window.get());
    dialog->open();
    // The combo is read after the number menu has become the current page, since before that its
    // entries may not be there.
    ASSERT_TRUE(pumpUntil([&] { return dialog->senderArea()->currentWidget() == dialog->fromMenu(); }));
    QStringList offered;
    for (int n = 0; n < dialog->fromMenu()->combo()->count(); ++n) {
        // The item's data is compared and not its label, so the test doesn't depend on how a
        // number is displayed.
        offered.append(dialog->fromMenu()->combo()->itemData(n).toString());
    }
    EXPECT_TRUE(offered.contains("+12125550111")) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains("+12125550100"));
    EXPECT_FALSE(offered.contains("+12125550110")) << "another user's number is never offered";
    // The typed form is normalised: "(415) 555-2671" loses its brackets, space and dash and gains
    // +1.
    EXPECT_EQ(dialog->destination(), QStringLiteral("+14155552671"));
    // Deleting a child widget takes it off its parent's list, so the window doesn't delete it a
    // second time in TearDown().
    delete dialog;
}

}  // namespace
