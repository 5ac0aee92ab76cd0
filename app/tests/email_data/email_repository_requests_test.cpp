/*
 * Pins down the exact HTTP requests EmailRepository sends and how it reads the replies, without
 * any network. A fake transport records each request and asks the fixture for an answer, which
 * comes from the replies list that a test fills before it calls the repository. Tests then look up
 * the recorded requests by position or by path and compare methods, query parameters and bodies.
 * The clock is manual, so the timestamps in object keys are predictable.
 */
#include "../../../libs/supabase/tests/fake_transport.h"
#include "../support/failure_of.h"

#include "features/email/data/email_repository.h"

#include "base/manual_clock.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace zelmo {
namespace {

using supabase::HttpRequest;
using supabase::test::decodedQuery;
using supabase::test::FakeTransport;
using supabase::test::headerOf;
using supabase::test::jsonReply;
using test::failureOf;
using zelmo::testing::await;

// The signed-in user, expected as created_by on a saved template and as updated_by on saved
// settings.
const QString kUserId = QStringLiteral("5e1f0000-0000-4000-8000-0000000000aa");
const QString kTemplateId = QStringLiteral("7d2c0000-0000-4000-8000-0000000000bb");

QString param(const HttpRequest& request, const QString& key) {
    const QUrlQuery query(request.url);
    return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("<none>");
}

// The column constants may contain spaces for readability, while the select parameter is expected
// without them.
QString compact(const char* columns) { return QString::fromLatin1(columns).remove(u' '); }

// A null name makes the whole embedded category null, as for a row whose category did not come
// along, instead of an object with a null name in it.
Json templateRow(const char* id, const char* category, const Json& name) {
    return {{"id", id}, {"category_id", category}, {"subject", "Hi"}, {"body_html", "<p>x</p>"}, {"cc", Json::array()},
            {"bcc", Json::array()}, {"is_active", true}, {"booking_categories", name.is_null() ? Json(nullptr) : Json{{"name", name}}},
            {"email_attachments", Json::array()}};
}

// The repository's requests over a fake transport, signed in as kUserId.
class EmailRepositoryRequests : public ::testing::Test {
protected:
    // The transport calls answer() when a request is sent, not now, so replies added after
    // construction still take effect. The captured pointer is valid because the fixture owns the
    // transport and the client.
    EmailRepositoryRequests()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })) {
        // This moment is 1772722800000 in milliseconds since the epoch, the number that ends up in
        // the keys of uploaded objects. It is set before the stored session is built from the same
        // clock.
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
        backend = std::make_unique<supabase::SupabaseClient>(
            QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
            supabase::ClientOptions{
                .autoRefreshToken = false,
                .sessionStore = supabase::test::storedSession(kUserId, clock),
                .clock = &clock,
                .transport = transport});
        // Loads the stored session before the repository is used, so that requests run as kUserId.
        // With token refresh switched off, no refresh requests mix with the recorded ones, which
        // some tests address by position.
        await(backend->auth().initialize());
        repository = std::make_unique<EmailRepository>(backend.get(), clock);
    }

    // Goes through the replies in order, so where two entries share a path the method must tell
    // them apart. A request that matches nothing gets 200 with an empty array, not an error, so a
    // forgotten reply shows up as missing data.
    supabase::HttpResponse answer(const HttpRequest& request) {
        const QString path = request.url.path();
        for (const auto& [part, reply] : replies) {
            if (path.contains(part) && (reply.method.isEmpty() || reply.method == request.method)) {
                return jsonReply(reply.status, reply.body);
            }
        }
        return jsonReply(200, Json::array());
    }

    struct Reply {
        QByteArray method;
        int status;
        Json body;
    };
    // The first entry whose text the path contains (and whose method matches, when given) answers.
    std::vector<std::pair<QString, Reply>> replies;
    // Members are destroyed in reverse order: the repository goes before the client it points to,
    // and the client before the clock it was given.
    ManualClock clock;
    std::shared_ptr<FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> backend;
    std::unique_ptr<EmailRepository> repository;
};

TEST_F(EmailRepositoryRequests, SavingATemplateUpsertsOnTheCategoryWithTheSubjectTrimmed) {
    // The category name ALOHA appears only in this reply and not in the input, so finding it in
    // the result shows that the returned row is what gets parsed.
    replies.push_back({QStringLiteral("/email_templates"), {"POST", 201, templateRow("t1", "c1", "ALOHA")}});
    const EmailTemplate saved = await(repository->saveTemplate({.categoryId = QStringLiteral("c1"),
                                                                .subject = QStringLiteral("  Your booking {{ name }} \n"),
                                                                .bodyHtml = QStringLiteral("  <p>Hi</p>\n"),
                                                                .cc = {QStringLiteral("a@example.com")},
                                                                .bcc = {},
                                                                .isActive = false}));
    EXPECT_EQ(saved.categoryName, QStringLiteral("ALOHA"));

    const HttpRequest request = transport->sentTo(QStringLiteral("/email_templates")).back();
    // Only the subject is trimmed; the body keeps its leading spaces and its final newline. Inside
    // the raw string \n is a backslash and an n, which is how JSON escapes that newline. Comparing
    // text and not parsed JSON also fixes the column order.
    EXPECT_EQ(request.body.toStdString(),
              R"({"category_id":"c1","subject":"Your booking {{ name }}","body_html":"  <p>Hi</p>\n",)"
              R"("cc":["a@example.com"],"bcc":[],"is_active":false,"created_by":")" + kUserId.toStdString() + R"("})");
    // The conflict column and the merge preference belong together: they turn the insert into an
    // update when the category already has a row.
    EXPECT_EQ(param(request, QStringLiteral("on_conflict")), QStringLiteral("category_id"));
    EXPECT_EQ(param(request, QStringLiteral("select")), compact(EmailRepository::kTemplateSelect));
    EXPECT_TRUE(headerOf(request, "Prefer").contains("resolution=merge-duplicates")) << headerOf(request, "Prefer").toStdString();
}

TEST_F(EmailRepositoryRequests, TemplatesAreSortedByCategoryNameByCharacterCode) {
    replies.push_back({QStringLiteral("/email_templates"),
                       {"GET", 200,
                        Json::array({templateRow("t1", "c1", "beach"), templateRow("t2", "c2", "Zebra"),
                                     templateRow("t3", "c3", nullptr), templateRow("t4", "c4", "ALOHA")})}});
    QStringList order;
    for (const EmailTemplate& t : await(repository->templates())) {
        order.append(t.id);
    }
    // Character codes put A (65) before Z (90) and Z before b (98), so beach comes last, unlike in
    // a dictionary. The template without a category name sorts first.
    EXPECT_EQ(order, (QStringList{"t3", "t4", "t2", "t1"}));
    const HttpRequest request = transport->sentTo(QStringLiteral("/email_templates")).back();
    EXPECT_EQ(param(request, QStringLiteral("select")), compact(EmailRepository::kTemplateSelect));
    // No order is asked of the server, so the sequence above is made by the repository itself.
    EXPECT_EQ(param(request, QStringLiteral("order")), QStringLiteral("<none>"));
}

TEST_F(EmailRepositoryRequests, ObjectKeysKeepOnlySafeCharactersAndTheExtension) {
    // Longer than the limit of 100 on its own, so each case built from it has to be cut. With .pdf
    // the stem shrinks to 96, and 96 + 4 = 100 keeps the extension whole. In a. followed by 140
    // letters the ending is too long to keep, so the name is simply cut after 98 of them.
    const QString longStem(140, u'x');
    const struct {
        QString picked;
        QString keyName;
    } cases[] = {
        {QStringLiteral("terms.pdf"), QStringLiteral("terms.pdf")},
        {QStringLiteral("Price list #2 (v1.3).pdf"), QStringLiteral("Price_list__2__v1.3_.pdf")},
        {QStringLiteral("Café menü.docx"), QStringLiteral("Caf__men_.docx")},
        {QStringLiteral("map 🗺.png"), QStringLiteral("map__.png")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {longStem + QStringLiteral(".pdf"), QString(96, u'x') + QStringLiteral(".pdf")},
        {longStem, QString(100, u'x')},
        {QStringLiteral("a.") + longStem, QStringLiteral("a.") + QString(98, u'x')},
        {QStringLiteral("日本"), QStringLiteral("__")},
    };
    // Each character outside the safe set becomes one underscore, so a space followed by # gives
    // two. The map emoji also gives one, although it takes two UTF-16 units in a QString. Slashes
    // are replaced too, so a picked name cannot add folders to the path, while its dots stay.
    for (const auto& c : cases) {
        const QString path = EmailRepository::objectPath(kTemplateId, 1772722800123, c.picked);
        EXPECT_EQ(path, kTemplateId + QStringLiteral("/1772722800123_") + c.keyName) << c.picked.toStdString();
        // The template id has no underscore, so the text after the first one is exactly the key
        // name, without the folder and the timestamp.
        EXPECT_LE(path.section(u'_', 1).size(), EmailRepository::kMaxKeyNameLength) << c.picked.toStdString();
    }
}

TEST_F(EmailRepositoryRequests, AnAttachmentIsUploadedThenRecordedUnderItsPickedName) {
    // The space and the # in the picked name both turn into underscores, hence the two before the
    // 2. The time comes from the fixture's clock, which does not advance between here and the
    // upload.
    const QString key = kTemplateId + QStringLiteral("/") + QString::number(clock.now().toMSecsSinceEpoch()) +
                        QStringLiteral("_Price_list__2.pdf");
    replies.push_back({QStringLiteral("/storage/v1/object/email-attachments"), {"POST", 200, {{"Key", "k"}}}});
    replies.push_back({QStringLiteral("/email_attachments"),
                       {"POST", 201,
                        {{"id", "a1"}, {"template_id", kTemplateId.toStdString()}, {"file_name", "Price list #2.pdf"},
                         {"file_path", key.toStdString()}, {"file_size", 5}, {"mime_type", nullptr}}}});
    const EmailAttachment added =
        await(repository->addAttachment(kTemplateId, QStringLiteral("Price list #2.pdf"), QByteArray("%PDF-")));
    EXPECT_EQ(added.fileName, QStringLiteral("Price list #2.pdf"));
    EXPECT_EQ(added.fileSize, 5);

    // Position matters: the object has to be stored first, because the row inserted next refers to
    // its path.
    const HttpRequest upload = transport->requests.at(0);
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.url.path(), QStringLiteral("/storage/v1/object/email-attachments/") + key);
    EXPECT_EQ(upload.body, QByteArray("%PDF-"));
    // Tells the storage service to refuse a key that already exists instead of overwriting the
    // object.
    EXPECT_EQ(headerOf(upload, "x-upsert"), "false");
    EXPECT_EQ(headerOf(upload, "cache-control"), "max-age=3600");

    // The row keeps the name as picked, while file_path holds the cleaned key. The size is that of
    // the five bytes passed in, and the type is sent as null.
    const HttpRequest insert = transport->requests.at(1);
    EXPECT_EQ(insert.body.toStdString(), R"({"template_id":")" + kTemplateId.toStdString() +
                                             R"(","file_name":"Price list #2.pdf","file_path":")" + key.toStdString() +
                                             R"(","file_size":5,"mime_type":null})");
    EXPECT_EQ(param(insert, QStringLiteral("select")), compact(EmailRepository::kAttachmentSelect));
    EXPECT_EQ(transport->requests.size(), 2u);
}

TEST_F(EmailRepositoryRequests, ARefusedAttachmentRowTakesItsObjectBackOut) {
    // The outcome of the clean-up is the only thing that varies. In both cases the caller must get
    // the error of the refused row, so a failing removal may not replace it.
    const struct {
        const char* name;
        Reply removal;
    } cases[] = {
        {"object removed", {"DELETE", 200, Json::array({{{"name", "x"}}})}},
        {"object removal failing too", {"DELETE", 500, {{"statusCode", "500"}, {"error", "x"}, {"message", "down"}}}},
    };
    for (const auto& c : cases) {
        // Recorded requests pile up over the cases, and the checks below use fixed positions, so
        // each case starts with an empty list.
        transport->requests.clear();
        // Both storage entries match the same path and differ only by method. Code 23514 is
        // PostgreSQL's check violation, reported to the user as a value that is not allowed.
        replies = {{QStringLiteral("/storage/v1/object/email-attachments"), c.removal},
                   {QStringLiteral("/storage/v1/object/email-attachments"), {"POST", 200, {{"Key", "k"}}}},
                   {QStringLiteral("/email_attachments"),
                    {"POST", 400, {{"code", "23514"}, {"message", "violates check"}, {"details", nullptr}, {"hint", nullptr}}}}};
        EXPECT_EQ(failureOf(repository->addAttachment(kTemplateId, QStringLiteral("a.pdf"), QByteArray("x"))),
                  QStringLiteral("One of the values entered is not allowed."))
            << c.name;
        ASSERT_EQ(transport->requests.size(), 3u) << c.name;
        const HttpRequest& removal = transport->requests.at(2);
        EXPECT_EQ(removal.method, "DELETE") << c.name;
        // The removal names its object in the body and not in the URL. The key must equal what
        // followed the bucket name in the upload's path, or the wrong object would be deleted.
        EXPECT_EQ(Json::parse(removal.body.toStdString())["prefixes"],
                  Json::array({transport->requests.at(0).url.path().section(QStringLiteral("email-attachments/"), 1).toStdString()}))
            << c.name;
    }

    // Now the upload itself is refused. There is no object to take back and nothing to record, so
    // a single request is expected and the storage message reaches the caller behind a prefix.
    transport->requests.clear();
    replies = {{QStringLiteral("/storage/v1/object/email-attachments"),
                {"POST", 413, {{"statusCode", "413"}, {"error", "Payload too large"}, {"message", "The object exceeded the maximum allowed size"}}}}};
    EXPECT_EQ(failureOf(repository->addAttachment(kTemplateId, QStringLiteral("big.bin"), QByteArray("x"))),
              QStringLiteral("File storage error: The object exceeded the maximum allowed size"));
    EXPECT_EQ(transport->requests.size(), 1u) << "a failed upload writes no row";
}

TEST_F(EmailRepositoryRequests, RemovingAnAttachmentDeletesTheRowThenTheObject) {
    EmailAttachment attachment;
    attachment.id = QStringLiteral("a1");
    attachment.filePath = kTemplateId + QStringLiteral("/1_a.pdf");
    // No replies are set, so both deletions get the default empty array, and the object is still
    // removed after the row.
    await(repository->removeAttachment(attachment));
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_EQ(transport->requests[0].method, "DELETE");
    EXPECT_EQ(param(transport->requests[0], QStringLiteral("id")), QStringLiteral("eq.a1"));
    EXPECT_EQ(transport->requests[1].body.toStdString(), R"({"prefixes":[")" + attachment.filePath.toStdString() + R"("]})");
}

TEST_F(EmailRepositoryRequests, SavingTheSettingsSendsTheFormColumnsAndNeedsTheRowBack) {
    // replyToJson is the raw JSON expected in the body, quotes included, so that null can be told
    // from the text "null". updated is the list of rows the server claims to have changed.
    const struct {
        const char* name;
        QString replyTo;
        const char* replyToJson;
        Json updated;
        QString failure;
    } cases[] = {
        {"saved", QStringLiteral(" desk@example.com "), R"("desk@example.com")", Json::array({{{"id", "s1"}}}), {}},
        {"blank reply-to", QStringLiteral("   "), "null", Json::array({{{"id", "s1"}}}), {}},
        {"refused by the row's rules", {}, "null", Json::array(),
         QStringLiteral("The SMTP settings were not saved. Only super admins can change them.")},
    };
    for (const auto& c : cases) {
        // The status is 200 in every case. An update that the row rules filter out is no HTTP
        // error but one that changed no rows, so only the empty array reveals the refusal.
        replies = {{QStringLiteral("/smtp_settings"), {"PATCH", 200, c.updated}}};
        EXPECT_EQ(failureOf(repository->saveSmtpSettings({.id = QStringLiteral("s1"),
                                                          .host = QStringLiteral(" smtp.example.com "),
                                                          .port = 2525,
                                                          .username = QStringLiteral(" mailer@example.com"),
                                                          .encryption = QStringLiteral("ssl"),
                                                          .fromName = QStringLiteral(" ZELMO BPO "),
                                                          .fromEmail = QStringLiteral("no-reply@example.com "),
                                                          .replyTo = c.replyTo,
                                                          .isActive = false})),
                  c.failure)
            << c.name;
        // Takes the last request, because those of earlier cases are still recorded.
        const HttpRequest request = transport->sentTo(QStringLiteral("/smtp_settings")).back();
        EXPECT_EQ(request.method, "PATCH");
        // Host, user name, sender name, sender address and reply-to all lose their outer spaces,
        // and a blank reply-to is sent as null.
        EXPECT_EQ(request.body.toStdString(),
                  std::string(R"({"host":"smtp.example.com","port":2525,"username":"mailer@example.com","encryption":"ssl",)") +
                      R"("from_name":"ZELMO BPO","from_email":"no-reply@example.com","reply_to":)" + c.replyToJson +
                      R"(,"is_active":false,"updated_by":")" + kUserId.toStdString() + R"("})")
            << c.name;
        EXPECT_EQ(param(request, QStringLiteral("id")), QStringLiteral("eq.s1"));
        // Asking for the id back is what lets the repository count the changed rows.
        EXPECT_EQ(param(request, QStringLiteral("select")), QStringLiteral("id"));
        // The settings form has no password among its columns, so the word may not occur anywhere
        // in the body.
        EXPECT_FALSE(request.body.contains("password")) << c.name;
    }
}

TEST_F(EmailRepositoryRequests, SettingsAreReadAfterTheSecretProbeAndMayBeMissing) {
    // The probe fails and the table is empty, so this covers both at once: the read goes on after
    // the 500, and no row gives an empty optional instead of an error.
    replies = {{QStringLiteral("/functions/v1/secrets-status"), {"POST", 500, {{"error", "down"}}}},
               {QStringLiteral("/smtp_settings"), {"GET", 200, Json::array()}}};
    EXPECT_FALSE(await(repository->smtpSettings())) << "a failing probe does not fail the read";
    ASSERT_EQ(transport->requests.size(), 2u);
    EXPECT_TRUE(transport->requests[0].url.path().endsWith(QStringLiteral("/secrets-status")));
    EXPECT_EQ(param(transport->requests[1], QStringLiteral("select")), compact(EmailRepository::kSettingsSelect));

    // The probe has no entry this time and gets the default empty array. The row leaves out
    // columns such as the port, which must not make reading it fail.
    replies = {{QStringLiteral("/smtp_settings"),
                {"GET", 200, Json::array({{{"id", "s1"}, {"host", "smtp.example.com"}, {"password_set", true},
                                           {"updated_by", {{"full_name", "Sam Super"}}}}})}}};
    const auto settings = await(repository->smtpSettings());
    ASSERT_TRUE(settings);
    // The name comes from the embedded user object that the reply carries under updated_by.
    EXPECT_EQ(settings->updatedByName, QStringLiteral("Sam Super"));
    EXPECT_TRUE(settings->passwordSet);
}

TEST_F(EmailRepositoryRequests, TheLogIsTheHundredNewest) {
    // This row has neither a subject nor a creation time and still has to be read, with the
    // booking reference taken from the embedded booking.
    replies = {{QStringLiteral("/email_logs"),
                {"GET", 200, Json::array({{{"id", "l1"}, {"recipient", "a@example.com"}, {"status", "failed"}, {"attempt", 2},
                                           {"bookings", {{"reference", "BK-1"}}}}})}}};
    const auto entries = await(repository->logs());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].attempt, 2);
    EXPECT_EQ(entries[0].bookingReference, QStringLiteral("BK-1"));
    const HttpRequest request = transport->sentTo(QStringLiteral("/email_logs")).back();
    EXPECT_EQ(param(request, QStringLiteral("order")), QStringLiteral("created_at.desc.nullslast"));
    // One returned row cannot show a cap, so the limit and the newest-first order are checked in
    // the request: the server does the cutting, not the repository.
    EXPECT_EQ(param(request, QStringLiteral("limit")), QStringLiteral("100"));
    EXPECT_EQ(param(request, QStringLiteral("select")), compact(EmailRepository::kLogSelect));
}

}  // namespace
}  // namespace zelmo
