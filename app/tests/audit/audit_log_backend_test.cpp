/*
 * Checks the audit page against a running local backend instead of canned replies. Two rows are
 * written straight into the database under one unique tag; the page is then opened as a super
 * admin, who must find both, and as an agent, who must find neither. Each opening signs in a new
 * client before the container, router and page start, so the page reads with that role's rights.
 */
#include "screen_fixture.h"

#include "features/audit/presentation/audit_log_screen.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/text_field.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"

#include <QLineEdit>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// The local backend's accounts, reached from a page test.
struct Backend : zelmo::testing::BackendTest {
    // TestBody is pure virtual in googletest's base class; an empty body lets this type be a plain
    // member.
    void TestBody() override {}
    using BackendTest::SetUp;
    using BackendTest::signedIn;
    using BackendTest::uniqueTag;
};

class AuditLogBackendTest : public test::ScreenFixture {
protected:
    // googletest runs SetUp on the running fixture, not on a member, so it is called by hand.
    AuditLogBackendTest() { backend.SetUp(); }
    ~AuditLogBackendTest() override { closeScreen(); }

    AuditLogScreen* openAs(const QString& role, AppRole appRole) {
        client = backend.signedIn(role);
        startContainer({});
        startRouter({QStringLiteral("/audit")}, QStringLiteral("/audit"));
        signIn(appRole, client->auth().currentUserId().value_or(QString()));
        return open<AuditLogScreen>(1280, 800);
    }

    // Joins cells 0 and 2 of each row with a bar, so an entry without a user ends in "|System".
    QStringList actions(AuditLogScreen* screen) const {
        QStringList texts;
        const DataTableModel* model = screen->table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->row(row).cells[0].text + QLatin1Char('|') + model->row(row).cells[2].text);
        }
        return texts;
    }

    Backend backend;
};

TEST_F(AuditLogBackendTest, SuperAdminsFindEntriesWithTheirAuthorAgentsSeeNone) {
    const QString tag = backend.uniqueTag().toLower();
    const QString action = QStringLiteral("update_check_") + tag;
    BackendDatabase::query(
        "insert into public.audit_logs (user_id, action, entity_type, new_value) "
        "select id, $1, 'settings', '{\"host\": \"x\"}'::jsonb from public.profiles where role = 'super_admin' "
        "order by created_at limit 1",
        {action});
    // No user_id is given, which is what makes this row the system's.
    BackendDatabase::query("insert into public.audit_logs (action, entity_type) values ($1, 'lead')",
                           {QStringLiteral("sweep_") + tag});

    AuditLogScreen* screen = openAs(QStringLiteral("super_admin"), AppRole::superAdmin);
    screen->search()->input()->setText(tag);
    ASSERT_TRUE(waitFor([&] { return actions(screen).size() == 2; }, 15000)) << actions(screen).join(' ').toStdString();
    const QStringList shown = actions(screen);
    // Newest first: the system's entry was written last.
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("|System"))) << shown.first().toStdString();
    EXPECT_FALSE(shown.last().endsWith(QStringLiteral("|System"))) << shown.last().toStdString();

    // The first screen is closed before openAs replaces the client it was opened with.
    closeScreen();
    screen = openAs(QStringLiteral("agent"), AppRole::agent);
    screen->search()->input()->setText(tag);
    ASSERT_TRUE(waitFor([&] { return screen->table()->page() == DataTable::Page::empty; }, 15000));
}

}  // namespace
