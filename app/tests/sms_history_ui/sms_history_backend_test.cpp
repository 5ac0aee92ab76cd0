/*
 * Runs the SMS history screen against a local backend and checks what an admin and an agent get to
 * see there. A test writes its own rows straight into the database, signs in, opens the page and
 * searches for its tag, so that rows from elsewhere drop out of the list. Changes to the search or
 * filter reload the list asynchronously, so the new list must be awaited before the table model is
 * read. Teardown finds the rows again by their contact number.
 */
#include "screen_fixture.h"

#include "features/sms/presentation/sms_history_providers.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/text_field.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"

#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>

using namespace zelmo;
using zelmo::testing::BackendDatabase;

namespace {

// Reads the demo accounts of the running local backend.
struct Backend : zelmo::testing::BackendTest {
    using BackendTest::SetUp;
    using BackendTest::signedIn;
    using BackendTest::uniqueTag;
    // `TestBody` is pure virtual in GoogleTest, so it needs a definition before the struct can be
    // held as a plain member of another fixture.
    void TestBody() override {}
};

// The history page against the local backend and its seeded messages. Messages are written by the
// server only, so the tests make theirs as the database owner, in a conversation of their own.
class SmsHistoryBackendTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        backend.SetUp();
        // Leaving at this point keeps `contactNumber` empty. TearDown runs even after a skip, and
        // the empty number tells it not to query the database.
        if (HasFailure()) {
            GTEST_SKIP() << "no local backend";
        }
        tag = Backend::uniqueTag();
        // The upper bound is exclusive, so the draw runs from 2000000 to 9999998 and has seven
        // digits in every case. With `+1415` in front that makes a complete ten-digit number after
        // the country code.
        contactNumber = QStringLiteral("+1415") + QString::number(QRandomGenerator::global()->bounded(2000000, 9999999));
    }
    void TearDown() override {
        closeScreen();
        if (!contactNumber.isEmpty()) {
            // Messages must go before their conversation, because the subquery finds them through
            // the thread row.
            BackendDatabase::query("delete from public.sms_logs where thread_id in "
                                   "(select id from public.sms_threads where contact_number = $1)",
                                   {contactNumber});
            BackendDatabase::query("delete from public.sms_threads where contact_number = $1", {contactNumber});
        }
    }

    // The user id is taken from the client, so the backend sign-in has to come first. `role` picks
    // the backend account and `appRole` the role given to the app's sign-in; callers must pass a
    // matching pair.
    void start(const QString& role, AppRole appRole) {
        client = backend.signedIn(role);
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/sms-history")}, QStringLiteral("/sms-history"));
        signIn(appRole, client->auth().currentUserId().value_or(QString()));
    }

    QString insertThread() const {
        return BackendDatabase::query("insert into public.sms_threads (our_number, contact_number) values "
                                      "('+14155550901', $1) returning id",
                                      {contactNumber})
            .at(0)
            .at(0);
    }

    // The values travel as query parameters, so quotes, backslashes and stars in a body are stored
    // as written.
    void insertMessage(const QString& threadId, const QString& body, const QString& status = QStringLiteral("delivered")) const {
        BackendDatabase::query("insert into public.sms_logs (thread_id, direction, from_number, to_number, body, status) "
                               "values ($1, 'outbound', '+14155550901', $2, $3, $4)",
                               {threadId, contactNumber, body, status});
    }

    // A conversation of the test's own with a message in each of these states; its bodies hold the tag.
    void insertConversation() const {
        const QString thread = insertThread();
        // `delivered` is listed twice on purpose or not, but it counts: six messages in five
        // states. `delivery_failed` and `rejected` are the two that the Failed filter has to find.
        for (const char* status : {"delivered", "sent", "delivery_failed", "rejected", "sending", "delivered"}) {
            insertMessage(thread, tag + QStringLiteral(" ") + QString::fromLatin1(status), QString::fromLatin1(status));
        }
    }

    SmsHistoryScreen* openPage() {
        auto* page = open<SmsHistoryScreen>(1280, 800);
        // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns
        // a value. After a timeout the page is still returned, with the failure recorded.
        EXPECT_TRUE(waitFor([page] { return page->table()->table()->page() != DataTable::Page::loading; }, 15000));
        settle();
        return page;
    }

    // Types `text` into the search and waits for the list it selects.
    void search(SmsHistoryScreen* page, const QString& text) {
        page->searchField()->setText(text);
        waitForList();
    }

    // A reload keeps the previous rows on screen until the new list arrives.
    void waitForList() {
        // The provider is asked instead of the table, which could still be showing the earlier
        // rows. A failed ASSERT leaves only this function, so the calling test carries on.
        ASSERT_TRUE(waitFor([this] {
            const state::AsyncValue<std::vector<SmsMessage>> messages = container->read(smsHistoryProvider);
            return !messages.isLoading() && !messages.isRefreshing();
        }, 15000));
        settle();
    }

    static QStringList bodies(SmsHistoryScreen* page) {
        QStringList listed;
        const DataTableModel& model = *page->table()->table()->model();
        // The model is read only while the table shows rows. In any other state the result is an
        // empty list, which is what a search without matches compares against.
        if (page->table()->table()->page() == DataTable::Page::rows) {
            for (int n = 0; n < model.rowCount(); ++n) {
                listed.append(model.row(n).cells[SmsHistoryTable::kMessageColumn].text);
            }
        }
        return listed;
    }

    Backend backend;
    // Starts the body of each message a test writes, so searching for it singles out that test's
    // rows.
    QString tag;
    QString contactNumber;
};

TEST_F(SmsHistoryBackendTest, TheHistoryListsCountsAndFilters) {
    insertConversation();
    start(QStringLiteral("admin"), AppRole::admin);
    SmsHistoryScreen* page = openPage();
    search(page, tag);
    ASSERT_EQ(page->table()->table()->page(), DataTable::Page::rows);
    const int all = page->table()->table()->model()->rowCount();
    EXPECT_EQ(all, 6);
    EXPECT_TRUE(page->table()->showsAgent());
    ASSERT_TRUE(waitFor([page] { return page->summary() && !statTexts(page->summary()).last().contains(QStringLiteral("|--|")); },
                        10000))
        << statTexts(page->summary()).join(u'/').toStdString();
    // The bars around the number make it match a whole field of the card text, so a 6 is not found
    // inside 16. The wait above is needed because the last card shows `--` until its figure is
    // there.
    EXPECT_TRUE(statTexts(page->summary()).first().contains(QStringLiteral("|") + QString::number(all) + QStringLiteral("|")));

    // Failed lists both kinds of failure and nothing else.
    page->filterSwitch()->part(3)->click();
    waitForList();
    const DataTableModel& model = *page->table()->table()->model();
    ASSERT_GT(model.rowCount(), 0);
    const int statusColumn = int(model.columns().size()) - 1;
    QStringList states;
    for (int n = 0; n < model.rowCount(); ++n) {
        states.append(model.row(n).cells[statusColumn].text);
    }
    // Removing duplicates and sorting leaves just the set of labels, so the check does not depend
    // on how many rows there are or in what order they come.
    states.removeDuplicates();
    std::sort(states.begin(), states.end());
    EXPECT_EQ(states, (QStringList{"Not delivered", "Rejected"}));
    container->notifier(smsHistoryFilterProvider).set(SmsHistoryFilter::all);
    container->notifier(smsHistorySearchProvider).set(QString());
}

TEST_F(SmsHistoryBackendTest, ASearchFindsSpecialCharactersAsTyped) {
    const QString thread = insertThread();
    const QString special = tag + QStringLiteral(" (a.b) \"q\" \\x*");
    // The two spaces are deliberate. Replacing the comma in `call 555, 0142` by a space yields two
    // spaces in a row, which matches this body.
    const QString plain = tag + QStringLiteral(" call 555  0142");
    insertMessage(thread, special);
    insertMessage(thread, plain);
    start(QStringLiteral("admin"), AppRole::admin);
    SmsHistoryScreen* page = openPage();
    // The tag followed by a star finds nothing because neither body has a star directly after the
    // tag. The first case shows that a star which is really in the text does match.
    const struct {
        QString typed;
        QStringList found;
    } cases[] = {
        {tag + QStringLiteral(" (a.b) \"q\" \\x*"), {special}},
        // "%" is a wildcard; a star is not.
        {tag + QStringLiteral("%0142"), {plain}},
        {tag + QStringLiteral("*"), {}},
        // A comma is searched as a space.
        {tag + QStringLiteral(" call 555, 0142"), {plain}},
        {tag, {special, plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search(page, c.typed);
        QStringList found = bodies(page);
        // Both sides are sorted, as the order of the list is not what this test is about.
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected) << found.join(u'|').toStdString();
    }
    container->notifier(smsHistorySearchProvider).set(QString());
}

TEST_F(SmsHistoryBackendTest, AnAgentSeesOnlyTheirOwnAsMyMessages) {
    insertConversation();  // on no one's number and sent by no one
    start(QStringLiteral("agent"), AppRole::agent);
    SmsHistoryScreen* page = openPage();
    EXPECT_TRUE(labelTexts(page->header()).contains(QStringLiteral("My Messages")));
    EXPECT_FALSE(page->table()->showsAgent());
    search(page, tag);
    // The same conversation gives an admin six rows, so the empty list comes from who is signed in
    // and not from the search text.
    EXPECT_TRUE(bodies(page).isEmpty()) << bodies(page).join(u'|').toStdString();
    container->notifier(smsHistorySearchProvider).set(QString());
}

}  // namespace
