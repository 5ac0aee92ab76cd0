/*
 * Runs the SMS repository against a real local database and checks searching, reading, live
 * updates, cancelling, deleting and the rules for confirmation templates. Rows are prepared and
 * inspected with direct SQL through BackendDatabase, while the behaviour under test goes through
 * repositories signed in as different roles. Each test keeps to a contact number and a tag of its
 * own, which is also how TearDown finds what to remove. Live results arrive through callbacks, so
 * the tests pump the event loop until the expected list is there.
 */
#include "../support/failure_of.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "features/sms/application/sms_providers.h"
#include "features/sms/data/sms_repository.h"

#include "state/override.h"
#include "state/provider_container.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

// The repository against the local backend. Conversations and messages are written by the server
// only, so tests make theirs as the database owner, on a contact number of their own.
class SmsRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        tag = uniqueTag();
        // The preview's search word: digits would make a search look in the numbers instead.
        for (const QChar c : tag) {
            // Each digit becomes a letter from g (0) to p (9) and letters stay as they are, so
            // "a7" turns into "an". The word still varies with the tag but holds no digits.
            word.append(c.isDigit() ? QChar(u'g' + c.digitValue()) : c);
        }
        // A US number no other test run uses: 415 and seven random digits.
        contactNumber =
            QStringLiteral("+1415") + QString::number(QRandomGenerator::global()->bounded(2000000, 9999999));
        admin = signedIn(QStringLiteral("admin"));
        repository = std::make_unique<SmsRepository>(admin.get());
    }

    void TearDown() override {
        // Messages go before their threads: they are found through the threads' contact number,
        // which would be impossible once the threads were gone.
        BackendDatabase::query("delete from public.sms_logs where thread_id in "
                               "(select id from public.sms_threads where contact_number = $1)",
                               {contactNumber});
        BackendDatabase::query("delete from public.sms_threads where contact_number = $1", {contactNumber});
        // Template names in these tests start with the tag, so the pattern removes only those made
        // by this run, also after a test that stopped halfway.
        BackendDatabase::query("delete from public.sms_templates where name like $1", {tag + u'%'});
    }

    // Returns the id the database gave the new row. Parameters are passed as text, hence the casts
    // in the SQL. The contact number is the same for every thread of a test, so callers vary
    // ourNumber to get separate conversations.
    QString insertThread(const QString& ourNumber, const QString& lastMessageAt, int unread = 0) const {
        return BackendDatabase::query(
                   "insert into public.sms_threads (our_number, contact_number, unread_count, last_message_at, "
                   "last_message_preview) values ($1, $2, $3::int, $4::timestamptz, $5) returning id",
                   {ourNumber, contactNumber, QString::number(unread), lastMessageAt,
                    word + QStringLiteral(" preview")})
            .at(0)
            .at(0);
    }

    // Only a scheduled message gets a scheduled_for, one day ahead so that it does not fall due
    // during the test; for other statuses the CASE has no ELSE and gives null. The creation time
    // is left to the database, so a message inserted later counts as newer.
    QString insertMessage(const QString& threadId, const QString& body,
                          const QString& status = QStringLiteral("sent")) const {
        return BackendDatabase::query(
                   "insert into public.sms_logs (thread_id, direction, from_number, to_number, body, status, "
                   "scheduled_for) "
                   "values ($1, 'outbound', '+14155550999', $2, $3, $4, "
                   "case when $4 = 'scheduled' then now() + interval '1 day' end) returning id",
                   {threadId, contactNumber, body, status})
            .at(0)
            .at(0);
    }

    QString tag;
    QString word;
    // Always "+1" and ten digits, since the random part runs from 2000000 to 9999998. The tests
    // cut it by position and rely on that length.
    QString contactNumber;
    std::unique_ptr<supabase::SupabaseClient> admin;
    // Declared after admin, whose raw pointer it holds, because members are destroyed in reverse
    // order and the repository has to go first.
    std::unique_ptr<SmsRepository> repository;
};

QStringList idsOf(const std::vector<SmsThread>& threads) {
    QStringList ids;
    for (const SmsThread& thread : threads) {
        ids.append(thread.id);
    }
    return ids;
}

TEST_F(SmsRepositoryBackendTest, SearchAndNumberLookupFindTheLatestConversation) {
    const QString older = insertThread(QStringLiteral("+14155550901"), QStringLiteral("2026-01-01T09:00:00Z"));
    // Same contact, different number of ours and a later last message, so this conversation must
    // come first in lists and be the one a number lookup picks.
    const QString newer = insertThread(QStringLiteral("+14155550902"), QStringLiteral("2026-02-01T09:00:00Z"), 2);

    // Three digits or more search the number, typed any way; fewer search the preview.
    EXPECT_EQ(idsOf(await(repository->threads(contactNumber.mid(5)))), (QStringList{newer, older}));
    // The leading space shows that the search text is trimmed before it is compared with the
    // preview.
    EXPECT_EQ(idsOf(await(repository->threads(QStringLiteral(" ") + word))), (QStringList{newer, older}));
    EXPECT_TRUE(await(repository->threads(word + QStringLiteral(" nothing"))).empty());

    // Writes the number as people type it: +14152345678 becomes (415) 234-5678, without the
    // country code. The lookup has to bring both forms together.
    const QString national =
        QStringLiteral("(%1) %2-%3").arg(contactNumber.mid(2, 3), contactNumber.mid(5, 3), contactNumber.mid(8));
    const auto found = await(repository->threadForNumber(national));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, newer);
    EXPECT_EQ(found->unreadCount, 2) << "looking a conversation up does not read it";
}

TEST_F(SmsRepositoryBackendTest, MarkReadClearsTheCountAndIgnoresFailures) {
    const QString thread = insertThread(QStringLiteral("+14155550901"), QStringLiteral("2026-01-01T09:00:00Z"), 3);
    await(repository->markRead(thread));
    // The count is read straight from the table, so the check does not rest on the repository's
    // own view of it.
    EXPECT_EQ(BackendDatabase::query("select unread_count from public.sms_threads where id = $1", {thread}).at(0).at(0),
              "0");

    // A conversation that does not exist, and an id that is no id: nothing to report.
    await(repository->markRead(QStringLiteral("00000000-0000-0000-0000-000000000000")));
    // The first id is well formed but matches no row, while this one cannot even be read as a
    // uuid, so the database itself refuses it. markRead has to finish quietly in both cases.
    await(repository->markRead(QStringLiteral("not-an-id")));
}

TEST_F(SmsRepositoryBackendTest, MessagesStreamFollowsOtherWritersAndCancelOnlyTakesScheduled) {
    const QString thread = insertThread(QStringLiteral("+14155550901"), QStringLiteral("2026-01-01T09:00:00Z"));
    const QString first = insertMessage(thread, QStringLiteral("first"));
    std::vector<SmsMessage> latest;
    int emissions = 0;
    QString error;
    // The stream is declared after the variables its callbacks write to, so it is destroyed before
    // them and cannot write to a variable that is gone.
    const auto stream = repository->watchMessages(
        thread,
        [&](std::vector<SmsMessage> messages) {
            latest = std::move(messages);
            ++emissions;
        },
        [&](std::exception_ptr) { error = QStringLiteral("stream failed"); });
    // The first list has to arrive before the next insert. Otherwise both messages could come with
    // the first read, and the test would pass without any live update.
    ASSERT_TRUE(pumpUntil([&] { return emissions > 0; })) << error.toStdString();
    ASSERT_EQ(latest.size(), 1u);

    const QString scheduled = insertMessage(thread, QStringLiteral("later"), QStringLiteral("scheduled"));
    ASSERT_TRUE(pumpUntil([&] { return latest.size() == 2; }));
    EXPECT_EQ(latest.front().id, scheduled) << "newest first";
    EXPECT_EQ(latest.front().status, SmsStatus::scheduled);

    // A message that already went out is not cancelled, and stays.
    EXPECT_EQ(failureOf(repository->cancelScheduled(first)),
              "That message is no longer scheduled. It may have been sent already.");
    // An empty text from failureOf means success. Cancelling takes the message out of the
    // conversation, so the stream goes back to one entry instead of showing another status.
    EXPECT_EQ(failureOf(repository->cancelScheduled(scheduled)), "");
    ASSERT_TRUE(pumpUntil([&] { return latest.size() == 1; }));
    EXPECT_EQ(latest.front().id, first);

    // Deleted by another signed-in user; an agent who cannot read the message deletes nothing.
    const auto agent = signedIn(QStringLiteral("agent"));
    // A delete that removes no row is not an error to the database, so the repository has to turn
    // it into this failure itself. The message is still there for the next step.
    EXPECT_EQ(failureOf(SmsRepository(agent.get()).deleteMessage(first)),
              "The message was not deleted. The database delete permission is not active yet.");
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    EXPECT_EQ(failureOf(SmsRepository(superAdmin.get()).deleteMessage(first)), "");
    // The stream belongs to the admin's client, so this deletion by another user can reach it only
    // through the server.
    ASSERT_TRUE(pumpUntil([&] { return latest.empty(); }));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(SmsRepositoryBackendTest, OneActiveConfirmationTemplatePerCategory) {
    // A category made for this test has no active template yet, so rows already in the database
    // cannot get in the way of the rule.
    const zelmo::testing::ScratchBookingCategory category(tag);
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    const SmsRepository templates(superAdmin.get());
    const QString body = QStringLiteral("Hi {{first_name}}, see you {{appointment_date}}.");
    // Without an id saveTemplate creates a row, and with one it changes that row. The result
    // carries the new id, which the later steps need.
    const SmsTemplate first = await(templates.saveTemplate(std::nullopt, tag + QStringLiteral(" A"),
                                                           QStringLiteral("appointment"), body, category.id(), true));
    EXPECT_EQ(first.bookingCategoryId, category.id());
    // The caller never passes the variables: they are taken from the placeholders in the body, in
    // the order they appear. "t" is how PostgreSQL writes true as text, here for created_by being
    // filled.
    EXPECT_EQ(BackendDatabase::query(
                  "select variables::text, created_by is not null from public.sms_templates where id = $1", {first.id})
                  .at(0),
              (QStringList{R"(["first_name", "appointment_date"])", "t"}));

    // The refusal names the template that holds the place, so the user knows which one to
    // deactivate. A different type, "custom" instead of "appointment", does not get round the
    // rule, which goes by the linked category.
    EXPECT_EQ(failureOf(templates.saveTemplate(std::nullopt, tag + QStringLiteral(" B"), QStringLiteral("custom"), body,
                                               category.id(), true)),
              u'"' + tag +
                  QStringLiteral(" A\" is already the active confirmation text for that category. Deactivate it "
                                 "first, or unlink this one."));
    // The same template is accepted once it is inactive: several may be linked to a category as
    // long as one at most is active.
    const SmsTemplate second = await(templates.saveTemplate(std::nullopt, tag + QStringLiteral(" B"),
                                                            QStringLiteral("custom"), body, category.id(), false));
    EXPECT_FALSE(second.isActive);
    // When a template is saved under its own id, the search for another active one must leave it
    // out, or it would block every edit of itself.
    EXPECT_EQ(failureOf(templates.saveTemplate(first.id, tag + QStringLiteral(" A2"), QStringLiteral("appointment"),
                                               body, category.id(), true)),
              "")
        << "the active template itself may be edited";

    const auto names = await(templates.templates());
    // The list may hold templates from elsewhere, so only the order of these two is compared and
    // not their exact places.
    const auto position = [&](const QString& id) {
        return std::find_if(names.begin(), names.end(), [&](const SmsTemplate& t) { return t.id == id; }) -
               names.begin();
    };
    EXPECT_LT(position(first.id), position(second.id)) << "names run from A to Z";
    await(templates.deleteTemplate(second.id));
    await(templates.deleteTemplate(first.id));
    EXPECT_EQ(BackendDatabase::query("select count(*) from public.sms_templates where name like $1", {tag + u'%'})
                  .at(0)
                  .at(0),
              "0");
}

// A conversation longer than one read of the server: the stream's read stops at the cap, and the
// list still holds every message, oldest included, and takes new ones on top.
TEST_F(SmsRepositoryBackendTest, AConversationPastTheServersCapIsWholeAndStaysLive) {
    const QString thread = insertThread(QStringLiteral("+14155550901"), QStringLiteral("2026-01-01T09:00:00Z"));
    // 150 messages more than one read can return, so a single read cannot fill the list and older
    // messages must be fetched separately.
    const int count = int(SmsRepository::kReadCap) + 150;
    // One statement creates all the rows, each a second after the one before. The distinct times
    // leave no doubt about the order: message 1 is the oldest and the one numbered count the
    // newest.
    BackendDatabase::query(
        "insert into public.sms_logs (thread_id, direction, from_number, to_number, body, status, created_at) "
        "select $1, 'inbound', $2, '+14155550999', 'message ' || n, 'delivered', "
        "timestamptz '2026-01-01 09:00' + n * interval '1 second' from generate_series(1, $3::int) n",
        {thread, contactNumber, QString::number(count)});
    const std::shared_ptr<SmsRepository> shared = std::make_shared<SmsRepository>(admin.get());
    // The override makes the provider use this signed-in repository, so the test goes through the
    // same provider as the screens and not only through the repository.
    state::ProviderContainer container({state::overrideWithValue(smsRepositoryProvider, shared)});
    std::vector<SmsMessage> latest;
    const auto subscription = container.listen(
        threadMessagesProvider(thread), [&](const state::AsyncValue<std::vector<SmsMessage>>& messages) {
            // States without a value are passed over, so latest keeps the last list received and a
            // brief loading state cannot empty it.
            if (messages.hasValue()) {
                latest = messages.value();
            }
        },
        true);
    ASSERT_TRUE(pumpUntil([&] { return latest.size() == std::size_t(count); }, 20000)) << latest.size();
    EXPECT_EQ(latest.front().body, QStringLiteral("message %1").arg(count));
    EXPECT_EQ(latest.back().body, QStringLiteral("message 1"));
    QSet<QString> ids;
    for (const SmsMessage& message : latest) {
        ids.insert(message.id);
    }
    // The set drops repeated ids. With the list's length already equal to count, the same number
    // here means that no message was taken twice where the live part and the older part meet.
    EXPECT_EQ(ids.size(), count) << "each message once";

    const QString reply = insertMessage(thread, QStringLiteral("a reply"));
    ASSERT_TRUE(pumpUntil([&] { return latest.size() == std::size_t(count) + 1; }, 20000));
    EXPECT_EQ(latest.front().id, reply);
    // The oldest message must still be there after a live change: a new list from the stream
    // covers only the newest messages and may not push out the older ones already read.
    EXPECT_EQ(latest.back().body, QStringLiteral("message 1"));
}

}  // namespace
