/*
 * Turns email operations into Supabase table and storage calls, and the returned JSON into domain
 * objects. Most operations run as a lambda coroutine inside asAppFailure, which gives callers one
 * kind of error; addAttachment converts its errors step by step, because it has to undo the upload
 * when the row is refused. Writes ask for the affected rows back, either to return the stored
 * state or to prove that something changed. Attachments span a table and a bucket with no shared
 * transaction, so the order of the two steps matters.
 */
#include "features/email/data/email_repository.h"

#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "shared/providers/secret_flags.h"

#include "supabase/order_direction.h"

#include <algorithm>
#include <exception>

namespace zelmo {
namespace {

const QString kTemplates = QStringLiteral("email_templates");
const QString kAttachments = QStringLiteral("email_attachments");
const QString kSettings = QStringLiteral("smtp_settings");
const QString kLogs = QStringLiteral("email_logs");

// An extension longer than this is no extension but part of the name.
constexpr int kMaxExtensionLength = 16;

// Starts from an explicit array so that an empty list is sent as [] and not as null.
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

// Gives JSON null when nobody is signed in, so the column is written as empty instead of holding
// an empty string.
Json userIdOrNull(supabase::SupabaseClient* client) {
    const std::optional<QString> userId = client->auth().currentUserId();
    return userId ? Json(userId->toStdString()) : Json(nullptr);
}

// Walks code points, not UTF-16 units, so a character outside the basic plane, such as an emoji,
// becomes one "_" and not two. "Résumé 1.pdf" with composed accents becomes "R_sum__1.pdf".
QString keySafe(const QString& name) {
    QString safe;
    for (const char32_t codePoint : name.toUcs4()) {
        const bool kept = (codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'A' && codePoint <= U'Z') ||
                          (codePoint >= U'0' && codePoint <= U'9') || codePoint == U'.' || codePoint == U'-' ||
                          codePoint == U'_';
        safe.append(kept ? QChar(char16_t(codePoint)) : QChar(u'_'));
    }
    return safe;
}

}  // namespace

QString EmailRepository::objectPath(const QString& templateId, qint64 epochMs, const QString& fileName) {
    QString name = keySafe(fileName);
    // Replacement never drops a character, so the name is empty here only when the given file name
    // was empty.
    if (name.isEmpty()) {
        name = QStringLiteral("file");
    }
    // The name is plain ASCII by now, so cutting by size cannot split a character. A 120-character
    // name ending in ".pdf" has its last dot at 116; the extension is 4 long, so the first 96
    // characters plus ".pdf" make exactly 100.
    if (name.size() > kMaxKeyNameLength) {
        const qsizetype dot = name.lastIndexOf(u'.');
        // The length counts the dot itself. A dot at position 0 starts a hidden-file name and not
        // an extension, and a tail longer than the limit is cut like the rest of the name.
        const QString extension =
            dot > 0 && name.size() - dot <= kMaxExtensionLength ? name.mid(dot) : QString();
        name = name.left(kMaxKeyNameLength - extension.size()) + extension;
    }
    return templateId + u'/' + QString::number(epochMs) + u'_' + name;
}

QCoro::Task<std::vector<EmailTemplate>> EmailRepository::templates() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<EmailTemplate>> {
        QCoro::Task<Json> read = m_client->from(kTemplates).select(QString::fromLatin1(kTemplateSelect)).execute();
        const Json rows = co_await std::move(read);
        std::vector<EmailTemplate> templates;
        for (const RowReader& row : RowReader::rows(rows, kTemplates)) {
            templates.push_back(EmailTemplate::fromMap(row.json()));
        }
        // Sorted here because the query asks for no order. The stable sort keeps templates with
        // equal names, or with none, in the order received.
        std::stable_sort(templates.begin(), templates.end(), [](const EmailTemplate& a, const EmailTemplate& b) {
            return a.categoryName.value_or(QString()) < b.categoryName.value_or(QString());
        });
        co_return templates;
    });
}

QCoro::Task<EmailTemplate> EmailRepository::saveTemplate(EmailTemplateInput input) const {
    return asAppFailure([this, input = std::move(input)]() mutable -> QCoro::Task<EmailTemplate> {
        Json row{{"category_id", input.categoryId.toStdString()},
                 {"subject", input.subject.trimmed().toStdString()},
                 {"body_html", input.bodyHtml.toStdString()},
                 {"cc", textList(input.cc)},
                 {"bcc", textList(input.bcc)},
                 {"is_active", input.isActive},
                 {"created_by", userIdOrNull(m_client)}};
        // The conflict target makes this an insert for a category without a template and an update
        // for one that has it. Selecting the same columns as templates() brings back the embedded
        // category name and attachments, so the result can be parsed like a loaded template.
        QCoro::Task<Json> write = m_client->from(kTemplates)
                                      .upsert(std::move(row), {.onConflict = {QStringLiteral("category_id")}})
                                      .select(QString::fromLatin1(kTemplateSelect))
                                      .single();
        const Json saved = co_await std::move(write);
        co_return EmailTemplate::fromMap(saved);
    });
}

QCoro::Task<EmailAttachment> EmailRepository::addAttachment(QString templateId, QString fileName,
                                                            QByteArray bytes) const {
    // Copied, like the clock reading below, before the first co_await; nothing after that uses the
    // repository object, and the parameters are held by value in the coroutine.
    supabase::SupabaseClient* client = m_client;
    const QString path = objectPath(templateId, m_clock->now().toMSecsSinceEpoch(), fileName);
    // Must be taken before the bytes are moved into the upload, since a moved-from array no longer
    // tells the size.
    const qint64 size = bytes.size();
    const supabase::StorageBucket bucket = client->storage().from(QString::fromLatin1(kBucket));
    // Kept as plain bytes; the row records no type either.
    supabase::UploadOptions options;
    // An object already at this key makes the upload fail instead of being overwritten.
    options.upsert = false;
    options.cacheControlSeconds = 3600;
    QCoro::Task<QString> upload = asAppFailure(bucket.upload(path, std::move(bytes), options));
    // A failed upload leaves the function here, before any row is written.
    co_await std::move(upload);

    // C++ does not allow co_await inside a catch handler, so the exception is carried out of it
    // and the removal is awaited afterwards.
    std::exception_ptr refused;
    Json stored;
    try {
        Json row{{"template_id", templateId.toStdString()},
                 {"file_name", fileName.toStdString()},
                 {"file_path", path.toStdString()},
                 {"file_size", size},
                 {"mime_type", nullptr}};
        QCoro::Task<Json> insert =
            client->from(kAttachments).insert(std::move(row)).select(QString::fromLatin1(kAttachmentSelect)).single();
        stored = co_await std::move(insert);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        try {
            QCoro::Task<Json> removal = bucket.remove({path});
            co_await std::move(removal);
        } catch (...) {
            // The refusal is what the user needs to hear; a stray object is the lesser harm.
        }
        throw AppFailure::from(refused);
    }
    // Parsed outside the try block: the row exists by now, so a reply that cannot be read must not
    // lead to removing the object the row points to.
    co_return readAsAppFailure([&stored] { return EmailAttachment::fromMap(stored); });
}

QCoro::Task<> EmailRepository::removeAttachment(EmailAttachment attachment) const {
    return asAppFailure([this, attachment = std::move(attachment)]() mutable -> QCoro::Task<> {
        supabase::SupabaseClient* client = m_client;
        // The row goes first: if this throws, the object is still there and the attachment stays
        // usable. The other order could leave a row that names a missing file.
        QCoro::Task<Json> deletion = client->from(kAttachments).remove().eq(QStringLiteral("id"), attachment.id).execute();
        co_await std::move(deletion);
        QCoro::Task<Json> removal = client->storage().from(QString::fromLatin1(kBucket)).remove({attachment.filePath});
        co_await std::move(removal);
    });
}

QCoro::Task<std::optional<SmtpSettings>> EmailRepository::smtpSettings() const {
    return asAppFailure([this]() -> QCoro::Task<std::optional<SmtpSettings>> {
        supabase::SupabaseClient* client = m_client;
        // Has to finish before the select below, or password_set could be read as it was before
        // the refresh.
        QCoro::Task<> probe = refreshSecretFlags(*client);
        co_await std::move(probe);
        QCoro::Task<Json> read = client->from(kSettings).select(QString::fromLatin1(kSettingsSelect)).maybeSingle();
        const Json row = co_await std::move(read);
        // maybeSingle answers JSON null when no row matches, which is an ordinary result here and
        // not an error.
        if (row.is_null()) {
            co_return std::nullopt;
        }
        co_return SmtpSettings::fromMap(row);
    });
}

QCoro::Task<> EmailRepository::saveSmtpSettings(SmtpSettingsInput input) const {
    return asAppFailure([this, input = std::move(input)]() mutable -> QCoro::Task<> {
        const QString replyTo = input.replyTo.trimmed();
        Json row{{"host", input.host.trimmed().toStdString()},
                 {"port", input.port},
                 {"username", input.username.trimmed().toStdString()},
                 {"encryption", input.encryption.toStdString()},
                 {"from_name", input.fromName.trimmed().toStdString()},
                 {"from_email", input.fromEmail.trimmed().toStdString()},
                 {"reply_to", replyTo.isEmpty() ? Json(nullptr) : Json(replyTo.toStdString())},
                 {"is_active", input.isActive},
                 {"updated_by", userIdOrNull(m_client)}};
        // Asking for the id returns one element per changed row, which is what the check below
        // counts on. An id that matches no row gives an empty array, just as a refused update
        // does.
        QCoro::Task<Json> update = m_client->from(kSettings)
                                       .update(std::move(row))
                                       .eq(QStringLiteral("id"), input.id)
                                       .select(QStringLiteral("id"))
                                       .execute();
        const Json updated = co_await std::move(update);
        // Row-level security turns a refused update into one that matches nothing.
        if (!updated.is_array() || updated.empty()) {
            throw AppFailure(QStringLiteral("The SMTP settings were not saved. Only super admins can change them."));
        }
    });
}

QCoro::Task<std::vector<EmailLogEntry>> EmailRepository::logs() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<EmailLogEntry>> {
        // The order is applied before the limit, so the cut drops the oldest rows: of 250
        // deliveries, the 100 created last come back, newest first. The loop below keeps that
        // order.
        QCoro::Task<Json> read = m_client->from(kLogs)
                                     .select(QString::fromLatin1(kLogSelect))
                                     .order(QStringLiteral("created_at"), supabase::descending)
                                     .limit(kLogLimit)
                                     .execute();
        const Json rows = co_await std::move(read);
        std::vector<EmailLogEntry> entries;
        for (const RowReader& row : RowReader::rows(rows, kLogs)) {
            entries.push_back(EmailLogEntry::fromMap(row.json()));
        }
        co_return entries;
    });
}

}  // namespace zelmo
