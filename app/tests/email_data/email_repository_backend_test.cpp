/*
 * Runs EmailRepository against a real database and object store, and checks its effects with
 * direct SQL next to what its calls return. Each test signs in through the backend fixture, hands
 * that client to a repository and works on a scratch category named by a unique tag. The tag and
 * the id of the saved template are also how TearDown finds what a test left behind. The settings
 * test works on the stored SMTP row instead and has to put its values back itself.
 */
#include "../support/failure_of.h"

#include "features/email/data/email_repository.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::ScratchBookingCategory;

namespace {

// The repository against the local backend, each test on a scratch category of its own (its
// template, attachments and objects go with it).
class EmailRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // The base SetUp runs first, and the tag must exist before the scratch category that is made
    // from it.
    void SetUp() override {
        BackendTest::SetUp();
        tag = uniqueTag();
        category = std::make_unique<ScratchBookingCategory>(tag);
    }

    // Stored objects are found by the template id that starts their key, and log rows by the tag
    // that starts their subject. Both are deleted explicitly here, before the category is
    // released.
    void TearDown() override {
        BackendDatabase::query("delete from storage.objects where bucket_id = 'email-attachments' and name like $1",
                               {templateId + QStringLiteral("/%")});
        BackendDatabase::query("delete from public.email_logs where subject like $1", {tag + QStringLiteral("%")});
        category.reset();
    }

    // Remembers the id of the saved template, since TearDown needs it to find the objects uploaded
    // below that id. Tests that add attachments therefore go through this helper.
    EmailTemplate saveTemplate(EmailRepository& repository, const QString& subject) {
        EmailTemplate saved = await(repository.saveTemplate({.categoryId = category->id(),
                                                             .subject = subject,
                                                             .bodyHtml = QStringLiteral("<p>Hi {{first_name}}</p>"),
                                                             .cc = {QStringLiteral("desk@example.com")},
                                                             .bcc = {},
                                                             .isActive = true}));
        templateId = saved.id;
        return saved;
    }

    // Sorted by name, which for keys of the form folder/milliseconds_name puts earlier uploads
    // first as long as the timestamps have equally many digits.
    static QStringList objectsBelow(const QString& folder) {
        QStringList names;
        for (const QStringList& row : BackendDatabase::query(
                 "select name from storage.objects where bucket_id = 'email-attachments' and name like $1 order by name",
                 {folder + QStringLiteral("/%")})) {
            names.append(row.value(0));
        }
        return names;
    }

    QString tag;
    // A test that saves no template keeps this value, so the cleanup pattern becomes none/% and
    // not a bare /%.
    QString templateId = QStringLiteral("none");
    std::unique_ptr<ScratchBookingCategory> category;
};

TEST_F(EmailRepositoryBackendTest, ACategoryKeepsOneTemplateThatLaterSavesChange) {
    // The repository gets a raw pointer to the client, so the client is declared first and is
    // destroyed after it.
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    EmailRepository repository(superAdmin.get());
    const EmailTemplate first = saveTemplate(repository, QStringLiteral("  First ") + tag);
    EXPECT_EQ(first.subject, QStringLiteral("First ") + tag);
    EXPECT_EQ(first.categoryName,
              BackendDatabase::query("select name from public.booking_categories where id = $1", {category->id()}).value(0).value(0))
        << "the category comes embedded";
    // The second save passes no template id, only the same category, and must still land on the
    // row of the first.
    const EmailTemplate second = saveTemplate(repository, QStringLiteral("Second ") + tag);
    EXPECT_EQ(second.id, first.id);
    // With a count of 1, max(subject) is simply the subject of that one row, so a single query
    // shows both that no second row exists and that the text was replaced.
    EXPECT_EQ(BackendDatabase::query("select count(*), max(subject) from public.email_templates where category_id = $1",
                                     {category->id()})
                  .value(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("Second ") + tag}));

    const auto listed = await(repository.templates());
    // Counts matches by id and not the size of the list, because the database may hold templates
    // of other categories.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [&](const EmailTemplate& t) { return t.id == first.id; }), 1);
}

TEST_F(EmailRepositoryBackendTest, AttachmentsUploadUnderSafeKeysAndRollBackWhenTheRowIsRefused) {
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    EmailRepository repository(superAdmin.get());
    const EmailTemplate saved = saveTemplate(repository, tag);

    // Two files of one awkward name: two objects, two rows, the rows keeping the name as picked.
    const QString picked = QStringLiteral("Price list #2 – Café.pdf");
    const EmailAttachment first = await(repository.addAttachment(saved.id, picked, QByteArray("%PDF-1")));
    const EmailAttachment second = await(repository.addAttachment(saved.id, picked, QByteArray("%PDF-22")));
    EXPECT_EQ(first.fileName, picked);
    EXPECT_EQ(second.fileSize, 7);
    EXPECT_NE(first.filePath, second.filePath);
    // Expecting the first path before the second relies on the upload time in the key: the picked
    // names are equal, so only that part can tell the two apart and order them.
    EXPECT_EQ(objectsBelow(saved.id), (QStringList{first.filePath, second.filePath}));

    // A control character passes the key but not the row's check: the object goes again.
    EXPECT_EQ(failureOf(repository.addAttachment(saved.id, QStringLiteral("bad\tname.pdf"), QByteArray("x"))),
              QStringLiteral("One of the values entered is not allowed."));
    EXPECT_EQ(objectsBelow(saved.id).size(), 2);

    // Over the bucket's 10 MiB nothing is stored at all.
    EXPECT_FALSE(failureOf(repository.addAttachment(saved.id, QStringLiteral("big.bin"), QByteArray(10 * 1024 * 1024 + 1, 'x')))
                     .isEmpty());
    EXPECT_EQ(objectsBelow(saved.id).size(), 2);
    // Neither refused file may leave a row either, so the count stays at the two successful
    // uploads.
    EXPECT_EQ(BackendDatabase::query("select count(*) from public.email_attachments where template_id = $1", {saved.id})
                  .value(0)
                  .value(0),
              QStringLiteral("2"));

    await(repository.removeAttachment(first));
    EXPECT_EQ(objectsBelow(saved.id), QStringList{second.filePath});
    const auto listed = await(repository.templates());
    const auto mine = std::find_if(listed.begin(), listed.end(), [&](const EmailTemplate& t) { return t.id == saved.id; });
    // Stops the test here when the template is not listed, because the lines below dereference the
    // iterator.
    ASSERT_NE(mine, listed.end());
    ASSERT_EQ(mine->attachments.size(), 1u);
    // Compares the whole attachment as read back from the list with the one addAttachment
    // returned, so both ways of reading a row must agree.
    EXPECT_EQ(mine->attachments[0], second);
}

TEST_F(EmailRepositoryBackendTest, TheLogIsTheHundredNewestEntries) {
    // 105 entries dated in the far future, so they are the newest whatever else the log holds.
    BackendDatabase::query("insert into public.email_logs (recipient, subject, status, attempt, created_at) "
                           "select 'log@example.com', $1 || ' #' || n, 'sent', 1, "
                           "timestamptz '2999-01-01T00:00:00Z' + make_interval(mins => n) from generate_series(1, 105) n",
                           {tag});
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    const std::vector<EmailLogEntry> entries = await(EmailRepository(superAdmin.get()).logs());
    ASSERT_EQ(entries.size(), 100u);
    // Entry n is dated n minutes after the start, so #105 is the newest. The hundred newest run
    // from #105 down to #6, and #5 to #1 fall outside.
    EXPECT_EQ(entries.front().subject, tag + QStringLiteral(" #105"));
    EXPECT_EQ(entries.back().subject, tag + QStringLiteral(" #6"));
}

TEST_F(EmailRepositoryBackendTest, OnlySuperAdminsChangeTheSettings) {
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    EmailRepository repository(superAdmin.get());
    const std::optional<SmtpSettings> before = await(repository.smtpSettings());
    ASSERT_TRUE(before);
    // A copy of the stored values, used both as a harmless change for the refused save and to
    // restore the row at the end. A missing reply-to becomes an empty string, as the input has no
    // optional there.
    const SmtpSettingsInput unchanged{.id = before->id,
                                      .host = before->host,
                                      .port = before->port,
                                      .username = before->username,
                                      .encryption = before->encryption,
                                      .fromName = before->fromName,
                                      .fromEmail = before->fromEmail,
                                      .replyTo = before->replyTo.value_or(QString()),
                                      .isActive = before->isActive};

    const auto admin = signedIn(QStringLiteral("admin"));
    EXPECT_EQ(failureOf(EmailRepository(admin.get()).saveSmtpSettings(unchanged)),
              QStringLiteral("The SMTP settings were not saved. Only super admins can change them."));

    SmtpSettingsInput blankReplyTo = unchanged;
    blankReplyTo.replyTo = QStringLiteral("   ");
    // An empty string from failureOf means that the save succeeded.
    EXPECT_EQ(failureOf(repository.saveSmtpSettings(blankReplyTo)), QString());
    // Three spaces must be stored as null, not as blank text. Both conditions are computed in SQL
    // and come back as the text t for true.
    EXPECT_EQ(BackendDatabase::query("select reply_to is null, updated_by = (select id from auth.users where email = $2) "
                                     "from public.smtp_settings where id = $1",
                                     {before->id, account(QStringLiteral("super_admin")).email})
                  .value(0),
              (QStringList{QStringLiteral("t"), QStringLiteral("t")}));
    // Puts the original reply-to back, since this row is not part of the scratch category and
    // would stay changed for later tests.
    await(repository.saveSmtpSettings(unchanged));
}

}  // namespace
