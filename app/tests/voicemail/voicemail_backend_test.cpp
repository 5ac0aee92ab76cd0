/*
 * Runs VoicemailRepository as a signed-in agent against a running backend and compares the outcome
 * with what direct SQL shows. A test inserts its rows through BackendDatabase, signs in, acts
 * through the repository, and then reads the tables back or waits for the live list. The tag and
 * the number mark the rows a test made, so that lists can be filtered and TearDown can find them
 * again. Live changes arrive through the event loop, so they are awaited with pumpUntil and a time
 * limit.
 */
#include "features/voicemail/data/voicemail_repository.h"

#include "supabase/errors.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QCoroTask>
#include <QSet>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// The live list as a screen sees it: the latest list delivered, or the failure.
struct Mailbox {
    // Both callbacks write into this object through its address, and a new delivery replaces the
    // whole previous list.
    explicit Mailbox(VoicemailRepository& repository)
        : watch(repository.watch([this](std::vector<Voicemail> list) { latest = std::move(list); },
                                 [this](std::exception_ptr error) { failure = error; })) {}
    // A copy would be left with callbacks that still write into the original, so copying is ruled
    // out.
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    // The messages from `number`, in the list's order.
    std::vector<Voicemail> from(const QString& number) const {
        std::vector<Voicemail> mine;
        std::copy_if(latest.begin(), latest.end(), std::back_inserter(mine),
                     [&](const Voicemail& v) { return v.fromNumber == number; });
        return mine;
    }

    std::vector<Voicemail> latest;
    // Null until the watch reports an error. The waits below test it as well, so that a failure
    // ends them at once and not after the full time limit.
    std::exception_ptr failure;
    // Declared last on purpose: members are built in order of declaration, so the list and the
    // failure exist before a callback can run. On destruction the subscription goes first, for the
    // same reason.
    supabase::Subscription watch;
};

class VoicemailBackendTest : public zelmo::testing::BackendTest {
protected:
    // Messages go before contacts because a message can refer to a contact through contact_id.
    // Matching on this test's number and tag leaves other rows alone.
    void TearDown() override {
        BackendDatabase::query("delete from public.voicemails where from_number = $1", {m_number});
        BackendDatabase::query("delete from public.contacts where full_name = $1", {m_tag});
    }

    // An email without an account gives an empty string, which voicemail() would store as
    // "assigned to nobody".
    QString userId(const QString& role) const {
        return BackendDatabase::query("select id from auth.users where email = $1", {account(role).email}).value(0).value(0);
    }
    // A message from this test's number, assigned to `assignee` (none when empty), `ageMinutes` old.
    QString voicemail(const QString& assignee, int ageMinutes = 0, const QString& contactId = {}) {
        // Empty strings become null before the cast, since an empty text is not a valid uuid. The
        // age is subtracted from the database's own time, so the order of messages does not depend
        // on the clock of the machine running the test. Returns the new id.
        return BackendDatabase::query(
                   "insert into public.voicemails (from_number, assigned_to, contact_id, ai_summary, created_at) "
                   "values ($1, nullif($2, '')::uuid, nullif($3, '')::uuid, $4, now() - make_interval(mins => $5::int)) returning id",
                   {m_number, assignee, contactId, m_tag, QString::number(ageMinutes)})
            .value(0)
            .value(0);
    }

    QString m_tag = uniqueTag();
    // The number ends in the last four characters of the tag, which ties the messages to this
    // test.
    QString m_number = QStringLiteral("+1646555") + m_tag.right(4);
};

TEST_F(VoicemailBackendTest, EachActionChangesTheMessageAndWritesItsEventAsTheCaller) {
    const QString agentId = userId(QStringLiteral("agent"));
    const QString id = voicemail(agentId);
    const auto agent = signedIn(QStringLiteral("agent"));
    VoicemailRepository repository(*agent);

    await(repository.markRead(id));
    await(repository.setCompleted(id));
    // The database returns booleans as "t" and "f". Reading and completing must leave both archive
    // columns as they were.
    EXPECT_EQ(BackendDatabase::query("select is_read, read_at is not null, status, is_archived, archived_at is null "
                                     "from public.voicemails where id = $1",
                                     {id})
                  .value(0),
              (QStringList{"t", "t", "completed", "f", "t"}));
    await(repository.archive(id));
    EXPECT_EQ(BackendDatabase::query("select status, is_archived, archived_at is not null from public.voicemails where id = $1", {id})
                  .value(0),
              (QStringList{"archived", "t", "t"}));
    // One event is expected for each action, in the order of the calls. The agent's id in
    // performed_by shows that the change was recorded under the caller's name.
    EXPECT_EQ(BackendDatabase::query("select event_type, performed_by from public.voicemail_events "
                                     "where voicemail_id = $1 order by created_at, event_type",
                                     {id}),
              (QList<QStringList>{{"voicemail_read", agentId}, {"voicemail_completed", agentId}, {"voicemail_archived", agentId}}));
}

TEST_F(VoicemailBackendTest, TheLiveListHoldsTheUsersMessagesNewestFirstAndFollowsChanges) {
    const QString agentId = userId(QStringLiteral("agent"));
    const QString contactId =
        BackendDatabase::query("insert into public.contacts (full_name) values ($1) returning id", {m_tag}).value(0).value(0);
    const QString older = voicemail(agentId, 30, contactId);
    const QString newer = voicemail(agentId, 5);
    // It has the same number but no assignee. If the agent could see it, ours() would hold three
    // messages and the wait for two would not succeed.
    const QString foreign = voicemail({});
    const auto agent = signedIn(QStringLiteral("agent"));
    VoicemailRepository repository(*agent);

    Mailbox mailbox(repository);
    // References, not copies, so that later deliveries are visible through these names.
    std::vector<Voicemail>& latest = mailbox.latest;
    const std::exception_ptr& failure = mailbox.failure;
    auto ours = [&] { return mailbox.from(m_number); };
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return ours().size() == 2 || failure; }, 15000));
    ASSERT_FALSE(failure);
    EXPECT_EQ(ours()[0].id, newer);
    EXPECT_EQ(ours()[1].id, older);
    // The older message is linked to the contact whose full name is the tag; the newer one has no
    // contact and gets the fallback text.
    EXPECT_EQ(ours()[1].displayName(), m_tag);
    EXPECT_EQ(ours()[0].displayName(), QStringLiteral("Unknown caller"));
    EXPECT_TRUE(std::none_of(latest.begin(), latest.end(), [&](const Voicemail& v) { return v.id == foreign; }));

    // Nothing is watched anew after this call, so the change has to reach the list through the
    // existing subscription. The emptiness test protects the index in case a delivery holds none
    // of these messages.
    await(repository.markRead(newer));
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return !ours().empty() && ours()[0].isRead; }, 15000));
}

// Archived messages count towards the server's cap of 1,000 rows a read: a mailbox past it is read
// whole, the oldest included, and still follows changes.
TEST_F(VoicemailBackendTest, AMailboxPastTheRowCapIsListedWhole) {
    const QString agentId = userId(QStringLiteral("agent"));
    // Row n is n minutes old, so n = 1100 is the oldest. Even values of n are archived, which
    // makes 550 archived and 550 new messages.
    BackendDatabase::query("insert into public.voicemails (from_number, assigned_to, ai_summary, is_archived, status, created_at) "
                           "select $1, $2::uuid, $3, n % 2 = 0, case when n % 2 = 0 then 'archived' else 'new' end, "
                           "now() - make_interval(mins => n) from generate_series(1, 1100) n",
                           {m_number, agentId, m_tag});
    const QString oldest = BackendDatabase::query("select id from public.voicemails where from_number = $1 order by created_at limit 1",
                                                  {m_number})
                               .value(0)
                               .value(0);
    const auto agent = signedIn(QStringLiteral("agent"));
    VoicemailRepository repository(*agent);

    Mailbox mailbox(repository);
    std::vector<Voicemail>& latest = mailbox.latest;
    const std::exception_ptr& failure = mailbox.failure;
    auto ours = [&] { return mailbox.from(m_number); };
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return ours().size() == 1100 || failure; }, 15000)) << ours().size();
    ASSERT_FALSE(failure);
    EXPECT_EQ(ours().back().id, oldest);
    QSet<QString> ids;
    // Counts the whole list and not just this test's rows, since joining several reads could
    // repeat a message where they meet.
    for (const Voicemail& v : latest) {
        ids.insert(v.id);
    }
    EXPECT_EQ(ids.size(), qsizetype(latest.size())) << "no message twice";

    // The oldest row has an even n and is therefore archived. It also lies beyond the first 1,000,
    // so the update shows that such rows are followed too.
    await(repository.markRead(oldest));
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return !ours().empty() && ours().back().isRead; }, 15000));
}

TEST_F(VoicemailBackendTest, FunctionErrorsLeaveAsTheClientRaisedThem) {
    const QString agentId = userId(QStringLiteral("agent"));
    const QString own = voicemail(agentId);
    const QString foreign = voicemail({});
    const auto agent = signedIn(QStringLiteral("agent"));
    VoicemailRepository repository(*agent);

    // The insert above sets no audio, so the function answers 404. The client's FunctionError must
    // come through unchanged, with the status and the reply's error text still readable.
    try {
        await(repository.playbackUrl(own));
        ADD_FAILURE() << "a message without audio has no link";
    } catch (const supabase::FunctionError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.details().value("error", ""), "This message has no audio.");
    }
    // A message that is not the agent's and an id that is no uuid at all end in the same status.
    for (const QString& id : {foreign, QStringLiteral("not-a-uuid")}) {
        try {
            await(repository.playbackUrl(id));
            ADD_FAILURE() << "someone else's message has no link for the agent";
        } catch (const supabase::FunctionError& error) {
            EXPECT_EQ(error.status(), 404) << id.toStdString();
        }
    }

    await(repository.retryProcessing(own));
    // Any status other than pending will do, so the test does not depend on how far processing has
    // got.
    EXPECT_NE(BackendDatabase::query("select processing_status from public.voicemails where id = $1", {own}).value(0).value(0),
              QStringLiteral("pending"));
}

}  // namespace
