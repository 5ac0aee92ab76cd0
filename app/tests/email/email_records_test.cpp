/*
 * Checks how the email feature's records are built from backend rows: templates with their
 * attachments, mail server settings and delivery log entries. Each record's fromMap fills missing
 * optional columns with defaults, takes names from embedded rows and throws a type error when a
 * column has the wrong type or a required one is missing. The tests also cover what the records
 * work out themselves: whether a template is blank, how a size is labelled and whether settings
 * are complete.
 */
#include "features/email/domain/email_attachment.h"
#include "features/email/domain/email_log_entry.h"
#include "features/email/domain/email_template.h"
#include "features/email/domain/smtp_settings.h"

#include "core/errors/row_type_error.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace zelmo {
namespace {

// The path repeats the template id and puts 1_ before the name, so terms.pdf is expected at
// e1/1_terms.pdf. The std::string is needed because two C strings cannot be joined with a plus.
Json attachmentRow(const char* id, const char* name, qint64 size) {
    return Json{{"id", id}, {"template_id", "e1"}, {"file_name", name}, {"file_path", std::string("e1/1_") + name},
                {"file_size", size}, {"mime_type", nullptr}};
}

TEST(EmailRecords, TemplateReadsItsCategoryAndAttachmentsInOrder) {
    const EmailTemplate bare = EmailTemplate::fromMap(Json::parse(R"({"id": "e1", "category_id": "c1", "cc": null})"));
    // A null cc and an absent bcc both give empty lists, subject and body are empty rather than
    // none, and the template counts as active unless the row says otherwise.
    EXPECT_EQ(bare, (EmailTemplate{"e1", "c1", std::nullopt, "", "", {}, {}, true, {}}));

    Json row = Json::parse(R"({"id": "e1", "category_id": "c1", "subject": "Your booking", "body_html": "<p>Hi</p>",
        "cc": ["a@example.com"], "bcc": ["b@example.com", "c@example.com"], "is_active": false,
        "updated_at": "2026-03-05T10:00:00Z", "booking_categories": {"name": "ALOHA"}})");
    // The ids are out of order on purpose: sorting by id or name would put a1 first, but the row's
    // own order has to survive.
    row["email_attachments"] = Json::array({attachmentRow("a2", "terms.pdf", 2048), attachmentRow("a1", "map.png", 10)});
    const EmailTemplate full = EmailTemplate::fromMap(row);
    EXPECT_EQ(full.categoryName, "ALOHA");
    EXPECT_EQ(full.subject, "Your booking");
    EXPECT_EQ(full.bodyHtml, "<p>Hi</p>");
    EXPECT_EQ(full.cc, QStringList{"a@example.com"});
    EXPECT_EQ(full.bcc, (QStringList{"b@example.com", "c@example.com"}));
    EXPECT_FALSE(full.isActive);
    ASSERT_EQ(full.attachments.size(), 2u);
    EXPECT_EQ(full.attachments[0], (EmailAttachment{"a2", "terms.pdf", "e1/1_terms.pdf", 2048}));
    EXPECT_EQ(full.attachments[1].id, "a1");
}

// Either part alone makes the template blank, and a part made only of spaces, tabs or line breaks
// counts as empty.
TEST(EmailRecords, TemplateIsBlankWithoutSubjectOrBody) {
    const struct {
        const char* subject;
        const char* body;
        bool blank;
    } cases[] = {
        {"Your booking", "<p>Hi</p>", false},
        {"   ", "<p>Hi</p>", true},
        {"Your booking", "", true},
        {"Your booking", " \n\t", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EmailTemplate email;
        email.subject = c.subject;
        email.bodyHtml = c.body;
        EXPECT_EQ(email.isBlank(), c.blank) << '"' << c.subject << "\" / \"" << c.body << '"';
    }
}

// The unit is chosen from the bytes before rounding: 1048575 is one short of a megabyte, so it
// stays in KB and rounds up to 1024 KB. KB are whole, so 1536 bytes, or 1.5 KB, show as 2 KB,
// while MB keep one decimal. An unknown, zero or negative size has no label.
TEST(EmailRecords, AttachmentSizeLabels) {
    const struct {
        std::optional<qint64> size;
        const char* label;
    } cases[] = {
        {std::nullopt, ""}, {0, ""},          {-5, ""},           {1, "1 B"},           {1023, "1023 B"},
        {1024, "1 KB"},     {1536, "2 KB"},   {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"},
    };
    for (const auto& c : cases) {
        EmailAttachment attachment;
        attachment.fileSize = c.size;
        EXPECT_EQ(attachment.sizeLabel(), c.label) << c.size.value_or(-1);
    }
    // A size with a fraction is cut rather than refused, but the last test shows that a size sent
    // as text fails.
    EXPECT_EQ(EmailAttachment::fromMap(Json::parse(R"({"id": "a1", "template_id": "e1", "file_size": 1536.9})")).fileSize,
              1536);
}

TEST(EmailRecords, SmtpSettingsDefaultToStartTlsOnSubmissionPortAndNeedThePassword) {
    const SmtpSettings bare = SmtpSettings::fromMap(Json::parse(R"({"id": "s1"})"));
    EXPECT_EQ(bare.port, 587);
    EXPECT_EQ(bare.encryption, "tls");
    EXPECT_TRUE(bare.isActive);
    // One check for four fields: the flag must be false and the three optionals empty, or the
    // whole expression turns true.
    EXPECT_FALSE(bare.passwordSet || bare.replyTo || bare.updatedAt || bare.updatedByName);

    const SmtpSettings full = SmtpSettings::fromMap(Json::parse(R"({"id": "s1", "host": "smtp.example.com",
        "port": 465, "username": "mailer", "encryption": "ssl", "from_name": "ZELMO BPO",
        "from_email": "bookings@example.com", "reply_to": null, "is_active": false, "password_set": true,
        "updated_at": "2026-03-05T10:00:00Z", "updated_by": {"full_name": "Sam Ortiz"}})"));
    EXPECT_EQ(full.port, 465);
    EXPECT_EQ(full.encryption, "ssl");
    EXPECT_FALSE(full.isActive);
    EXPECT_EQ(full.updatedAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc()).toLocalTime());
    EXPECT_EQ(full.updatedByName, "Sam Ortiz");
    EXPECT_TRUE(full.isUsable()) << "sending disabled does not make the settings incomplete";
    // An unreadable time leaves only this field empty and does not fail the record, unlike a
    // column of the wrong JSON type.
    EXPECT_FALSE(SmtpSettings::fromMap(Json::parse(R"({"id": "s1", "updated_at": "last week"})")).updatedAt);

    // Sets just the four values that decide usability and leaves the rest at their defaults. The
    // calls below start from a complete set and then spoil one value at a time; a host or sender
    // of spaces counts as missing.
    const auto usable = [](const char* host, const char* user, const char* from, bool passwordSet) {
        SmtpSettings settings;
        settings.host = host;
        settings.username = user;
        settings.fromEmail = from;
        settings.passwordSet = passwordSet;
        return settings.isUsable();
    };
    EXPECT_TRUE(usable("smtp.example.com", "mailer", "bookings@example.com", true));
    EXPECT_FALSE(usable("smtp.example.com", "mailer", "bookings@example.com", false));
    EXPECT_FALSE(usable("smtp.example.com", "mailer", "   ", true));
    EXPECT_FALSE(usable(" ", "mailer", "bookings@example.com", true));
    EXPECT_FALSE(usable("smtp.example.com", "", "bookings@example.com", true));
}

TEST(EmailRecords, LogEntriesReadAttemptsAndUnknownStatesAsNotSent) {
    // An unknown status word falls back to not sent, and a missing attempt counts as the first.
    const EmailLogEntry bare = EmailLogEntry::fromMap(Json::parse(R"({"id": "l1", "status": "bounced"})"));
    EXPECT_EQ(bare, (EmailLogEntry{"l1", "", DeliveryStatus::notSent, std::nullopt, std::nullopt, 1, std::nullopt,
                                   std::nullopt, std::nullopt}));

    const EmailLogEntry retry = EmailLogEntry::fromMap(Json::parse(R"({"id": "l2", "recipient": "ann@example.com",
        "subject": "Your booking", "status": "failed", "error_message": "535 Authentication failed", "attempt": 2,
        "sent_at": null, "created_at": "2026-03-05T10:00:00Z", "bookings": {"reference": "BK-2026-00184"}})"));
    EXPECT_EQ(retry.status, DeliveryStatus::failed);
    EXPECT_EQ(retry.attempt, 2);
    EXPECT_EQ(retry.errorMessage, "535 Authentication failed");
    EXPECT_FALSE(retry.sentAt);
    // QDateTime compares instants, so the UTC value matches whatever zone the entry keeps.
    EXPECT_EQ(retry.createdAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(retry.bookingReference, "BK-2026-00184");
}

TEST(EmailRecords, WronglyTypedRowsCannotBeRead) {
    // Takes any of the fromMap functions and expects each row to fail; the message shows the
    // record kind and the row.
    const auto throws = [](const char* what, auto read, std::initializer_list<const char*> rows) {
        for (const char* row : rows) {
            EXPECT_THROW(read(Json::parse(row)), RowTypeError) << what << ": " << row;
        }
    };
    // Each row has one fault. The attachment without a template_id shows that a bad embedded row
    // fails the whole template instead of being left out.
    throws("template", EmailTemplate::fromMap,
           {R"({"category_id": "c1"})", R"({"id": "e1"})", R"({"id": "e1", "category_id": "c1", "cc": "a@example.com"})",
            R"({"id": "e1", "category_id": "c1", "bcc": [1]})", R"({"id": "e1", "category_id": "c1", "is_active": 1})",
            R"({"id": "e1", "category_id": "c1", "email_attachments": [{"id": "a1"}]})",
            R"({"id": "e1", "category_id": "c1", "booking_categories": "ALOHA"})"});
    throws("attachment", EmailAttachment::fromMap,
           {R"({"id": "a1", "template_id": 5})", R"({"id": "a1", "template_id": "e1", "mime_type": 0})",
            R"({"id": "a1", "template_id": "e1", "file_size": "2048"})"});
    throws("settings", SmtpSettings::fromMap,
           {R"({"host": "smtp.example.com"})", R"({"id": "s1", "port": "587"})",
            R"({"id": "s1", "password_set": "true"})", R"({"id": "s1", "updated_by": {"full_name": 3}})"});
    // A status that is a number throws, while an unknown word does not. The booking must be a
    // single embedded object, so a list fails even with a valid item in it.
    throws("log", EmailLogEntry::fromMap,
           {R"({"recipient": "ann@example.com"})", R"({"id": "l1", "attempt": "2"})", R"({"id": "l1", "status": 1})",
            R"({"id": "l1", "bookings": [{"reference": "BK"}]})"});
}

}  // namespace
}  // namespace zelmo
