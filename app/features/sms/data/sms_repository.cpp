/*
 * Reads and writes conversations, messages, templates and sending numbers in the backend, and
 * turns the JSON rows into domain objects. Most calls run inside asAppFailure, which gives callers
 * one kind of error to handle. The lookups that only help the page along (threadForNumber,
 * markRead, companyName) swallow their errors instead, and watchMessages reports through its
 * callback. Sending goes through a server function, while cancelling and deleting work directly on
 * the message rows.
 */
#include "features/sms/data/sms_repository.h"

#include "core/data/function_reply.h"
#include "core/data/json_values.h"
#include "core/data/like_pattern.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/phone/phone.h"
#include "features/email/domain/merge_fields.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

const QString kThreads = QStringLiteral("sms_threads");
const QString kLogs = QStringLiteral("sms_logs");
const QString kTemplates = QStringLiteral("sms_templates");
const QString kId = QStringLiteral("id");

std::vector<SmsThread> threadsOf(const Json& rows) {
    std::vector<SmsThread> threads;
    threads.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, kThreads)) {
        threads.push_back(SmsThread::fromMap(row.json()));
    }
    return threads;
}

std::vector<SmsMessage> messagesOf(const Json& rows, const Clock& clock) {
    std::vector<SmsMessage> messages;
    messages.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, kLogs)) {
        messages.push_back(SmsMessage::fromMap(row.json(), clock));
    }
    return messages;
}

// Deletes the row the query selects and fails with `notDeleted` when none went.
QCoro::Task<> removeOne(supabase::QueryBuilder query, QString notDeleted) {
    return asAppFailure([query = std::move(query), notDeleted = std::move(notDeleted)]() mutable -> QCoro::Task<> {
        // A delete that matches no row is not an error for the database. Asking for the id of the
        // removed row makes the difference visible: null means nothing was deleted.
        QCoro::Task<Json> remove = query.select(kId).maybeSingle();
        const Json row = co_await std::move(remove);
        if (row.is_null()) {
            throw AppFailure(notDeleted);
        }
    });
}

}  // namespace

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards: the provider replaces (and destroys) it on every backend change.

QCoro::Task<std::vector<SmsThread>> SmsRepository::threads(std::optional<QString> search) const {
    // Without a search, or with a blank one, every conversation the backend lets the user see is
    // read.
    return asAppFailure([this, search = std::move(search)]() mutable -> QCoro::Task<std::vector<SmsThread>> {
        supabase::QueryBuilder query = m_client->from(kThreads).select(QString::fromLatin1(kThreadSelect));
        const QString text = search.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            const QString digits = Phone::digits(text);
            // Three digits or more search the contact's number, using the digits alone so that
            // spaces and dashes typed with them do not matter. "555" therefore looks in the
            // numbers, while "42" is too short for that and looks in the last message's preview.
            if (digits.size() >= 3) {
                query.ilike(QStringLiteral("contact_number"), LikePattern::containing(digits));
            } else {
                query.ilike(QStringLiteral("last_message_preview"), LikePattern::containing(text));
            }
        }
        query.order(QStringLiteral("last_message_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), kId);
        const Json rows = co_await std::move(read);
        co_return threadsOf(rows);
    });
}

// Nullopt has three causes the caller cannot tell apart: a number that has no E.164 form, no
// conversation with it, or a failed read.
QCoro::Task<std::optional<SmsThread>> SmsRepository::threadForNumber(QString number) const {
    const std::optional<QString> e164 = Phone::toE164(number);
    if (!e164) {
        co_return std::nullopt;
    }
    try {
        // Several conversations may share a contact number; the one with the latest message wins.
        // The limit is needed because maybeSingle accepts one row at most.
        QCoro::Task<Json> read = m_client->from(kThreads)
                                     .select(QString::fromLatin1(kThreadSelect))
                                     .eq(QStringLiteral("contact_number"), *e164)
                                     .order(QStringLiteral("last_message_at"), supabase::descending)
                                     .limit(1)
                                     .maybeSingle();
        const Json row = co_await std::move(read);
        if (row.is_null()) {
            co_return std::nullopt;
        }
        co_return SmsThread::fromMap(row);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Completes normally even when the call fails, so a caller cannot learn from it whether the mark
// was stored.
QCoro::Task<> SmsRepository::markRead(QString threadId, std::optional<QString> shownThrough) const {
    try {
        Json arguments{{"p_thread_id", threadId.toStdString()}};
        // Without a value the argument is left out of the call altogether, not sent as null.
        if (shownThrough) {
            arguments["p_shown_through"] = shownThrough->toStdString();
        }
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("mark_thread_read"), std::move(arguments)).execute();
        co_await std::move(call);
    } catch (...) {
        // Opening the conversation matters more than its badge; the next read shows the true count.
    }
}

std::unique_ptr<supabase::TableStream> SmsRepository::watchMessages(
    const QString& threadId, std::function<void(std::vector<SmsMessage>)> onData,
    std::function<void(std::exception_ptr)> onError) const {
    supabase::StreamOptions options;
    options.table = kLogs;
    options.equals = std::pair(QStringLiteral("thread_id"), supabase::FilterValue(threadId));
    options.orderBy = QStringLiteral("created_at");
    // Newest first is relied on by ThreadMessagesFeed, which takes the last element as the oldest
    // message.
    options.ascending = false;
    // The row callback can run after this repository has been replaced, so it captures the clock's
    // pointer and not `this`. The clock itself must outlive the stream.
    const Clock* clock = m_clock;
    return m_client->stream(
        options,
        [onData, onError, clock](const Json& rows) {
            std::vector<SmsMessage> messages;
            try {
                messages = messagesOf(rows, *clock);
            } catch (...) {
                // A row that cannot be converted rejects the whole delivery, and the error takes
                // the same path as the stream's own errors.
                onError(std::current_exception());
                return;
            }
            // Stands outside the try, so an exception thrown by the receiver is not mistaken for a
            // bad row.
            onData(std::move(messages));
        },
        onError);
}

// Reads the messages of a thread up to and including `through`, newest first. For a `through` of
// 10:00:00.123 the bound is 10:00:00.124, which still takes in a row stored at 10:00:00.123456.
// The caller has to remove the messages it already holds for that time.
QCoro::Task<std::vector<SmsMessage>> SmsRepository::messagesThrough(QString threadId, QDateTime through) const {
    const Clock* clock = m_clock;
    return asAppFailure([this, clock, threadId = std::move(threadId), through]() mutable -> QCoro::Task<std::vector<SmsMessage>> {
        supabase::QueryBuilder query = m_client->from(kLogs).select();
        query.eq(QStringLiteral("thread_id"), threadId);
        // The wire's times are cut to the millisecond: below the next one holds the row itself.
        query.lt(QStringLiteral("created_at"), through.addMSecs(1).toUTC().toString(Qt::ISODateWithMs));
        query.order(QStringLiteral("created_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), kId);
        const Json rows = co_await std::move(read);
        co_return messagesOf(rows, *clock);
    });
}

// Sends now, or at `scheduledFor` when it is given. The optional parts (sender number, media
// links, time) are left out of the request when absent, so the server function sees no empty or
// null fields for them.
QCoro::Task<SendResult> SmsRepository::send(QString to, QString body, std::optional<QString> fromNumber,
                                            QStringList mediaUrls, std::optional<QDateTime> scheduledFor) const {
    return asAppFailure([this, to = std::move(to), body = std::move(body), fromNumber = std::move(fromNumber),
                         mediaUrls = std::move(mediaUrls),
                         scheduledFor = std::move(scheduledFor)]() mutable -> QCoro::Task<SendResult> {
        Json request = Json::object();
        request["to"] = to.toStdString();
        if (fromNumber) {
            request["from_number"] = fromNumber->toStdString();
        }
        request["body"] = body.toStdString();
        if (!mediaUrls.isEmpty()) {
            Json links = Json::array();
            for (const QString& link : mediaUrls) {
                links.push_back(link.toStdString());
            }
            request["media_urls"] = std::move(links);
        }
        if (scheduledFor) {
            // Converted to UTC so that the time carries its zone: 14:30 at UTC+02:00 goes out as
            // 12:30:00Z.
            request["scheduled_for"] = scheduledFor->toUTC().toString(Qt::ISODate).toStdString();
        }
        QCoro::Task<Json> invoke = m_client->functions().invoke(QStringLiteral("send-sms"), std::move(request));
        const Json reply = co_await std::move(invoke);
        // A refusal is normally a non-2xx reply; one that still comes back as {"error": ...} is not a
        // send that merely counted nothing.
        FunctionReply::throwIfError(reply);
        // A reply that passes the check may still count nothing as sent; SmsSend::refusalOf()
        // words that case.
        co_return SendResult::fromMap(reply);
    });
}

// Sends the same content as a new message, without a schedule, so it goes out at once even if the
// first one was planned for later. The old row is left in place.
QCoro::Task<SendResult> SmsRepository::retry(SmsMessage message) const {
    return send(message.toNumber, message.body, message.fromNumber, message.mediaUrls);
}

QCoro::Task<> SmsRepository::deleteMessage(QString id) const {
    return removeOne(std::move(m_client->from(kLogs).remove().eq(kId, id)),
                     QStringLiteral("The message was not deleted. The database delete permission is not active yet."));
}

// The status condition is part of the delete itself, so check and removal are one step: a message
// that has left "scheduled" a moment earlier matches no row, stays in the log and gives the
// failure text.
QCoro::Task<> SmsRepository::cancelScheduled(QString id) const {
    return removeOne(std::move(m_client->from(kLogs).remove().eq(kId, id).eq(QStringLiteral("status"), "scheduled")),
                     QStringLiteral("That message is no longer scheduled. It may have been sent already."));
}

QCoro::Task<std::vector<SmsTemplate>> SmsRepository::templates() const {
    // No filter on is_active, so inactive templates are returned too.
    return asAppFailure([this]() -> QCoro::Task<std::vector<SmsTemplate>> {
        QCoro::Task<Json> read = m_client->from(kTemplates)
                                     .select(QString::fromLatin1(kTemplateSelect))
                                     .order(QStringLiteral("name"), supabase::ascending)
                                     .execute();
        const Json rows = co_await std::move(read);
        std::vector<SmsTemplate> templates;
        templates.reserve(rows.size());
        for (const RowReader& row : RowReader::rows(rows, kTemplates)) {
            templates.push_back(SmsTemplate::fromMap(row.json()));
        }
        co_return templates;
    });
}

// Adds a template without an id and changes the one with that id otherwise. A template that is
// active and linked to a booking category is first checked against the others, since a category
// may have one active confirmation text.
QCoro::Task<SmsTemplate> SmsRepository::saveTemplate(std::optional<QString> id, QString name, QString category,
                                                     QString body, std::optional<QString> bookingCategoryId,
                                                     bool isActive) const {
    return asAppFailure([this, id = std::move(id), name = std::move(name), category = std::move(category),
                         body = std::move(body), bookingCategoryId = std::move(bookingCategoryId),
                         isActive]() mutable -> QCoro::Task<SmsTemplate> {
        // Copied because the check below may suspend before the write is built, and the repository
        // may be gone when the coroutine resumes.
        supabase::SupabaseClient* client = m_client;
        if (bookingCategoryId && isActive) {
            supabase::QueryBuilder query = client->from(kTemplates)
                                               .select(QStringLiteral("name"))
                                               .eq(QStringLiteral("booking_category_id"), *bookingCategoryId)
                                               .eq(QStringLiteral("is_active"), true);
            // Without this, saving an already linked template again would find the template itself
            // and refuse the change.
            if (id) {
                query.neq(kId, *id);
            }
            QCoro::Task<Json> read = query.maybeSingle();
            const Json other = co_await std::move(read);
            if (!other.is_null()) {
                const QString otherName = RowReader(other, kTemplates).text("name").value_or(QString());
                throw AppFailure(u'"' + otherName + u'"' +
                                 QStringLiteral(" is already the active confirmation text for that category. "
                                                "Deactivate it first, or unlink this one."));
            }
        }
        // The list of variables is derived from the body on each save, so it cannot drift from the
        // placeholders the text really holds.
        Json variables = Json::array();
        for (const QString& key : MergeFields::placeholderKeys(body)) {
            variables.push_back(key.toStdString());
        }
        Json row = Json::object();
        row["name"] = name.trimmed().toStdString();
        row["category"] = category.toStdString();
        row["body"] = body.toStdString();
        // An explicit null, not a missing field: on an update this is what clears the link to a
        // category.
        row["booking_category_id"] = textOrNull(bookingCategoryId);
        row["variables"] = std::move(variables);
        row["is_active"] = isActive;
        row["created_by"] = textOrNull(client->auth().currentUserId());
        supabase::QueryBuilder write = client->from(kTemplates);
        if (id) {
            write.update(std::move(row)).eq(kId, *id);
        } else {
            write.insert(std::move(row));
        }
        // single() demands exactly one row back, so an update whose id matches nothing fails here
        // and does not pass for a save.
        QCoro::Task<Json> save = write.select(QString::fromLatin1(kTemplateSelect)).single();
        const Json saved = co_await std::move(save);
        co_return SmsTemplate::fromMap(saved);
    });
}

// Unlike removeOne, this does not ask which row went, so an id that no longer exists counts as
// deleted.
QCoro::Task<> SmsRepository::deleteTemplate(QString id) const {
    return asAppFailure([this, id = std::move(id)]() mutable -> QCoro::Task<> {
        QCoro::Task<Json> remove = m_client->from(kTemplates).remove().eq(kId, id).execute();
        co_await std::move(remove);
    });
}

QCoro::Task<QStringList> SmsRepository::sendableNumbers(QString userId) const {
    return asAppFailure([this, userId = std::move(userId)]() mutable -> QCoro::Task<QStringList> {
        QCoro::Task<Json> read = m_client->from(QStringLiteral("phone_numbers"))
                                     .select(QString::fromLatin1(kSendableSelect))
                                     .eq(QStringLiteral("status"), "active")
                                     .eq(QStringLiteral("supports_sms"), true)
                                     .order(QStringLiteral("phone_number"), supabase::ascending)
                                     .execute();
        const Json rows = co_await std::move(read);
        QStringList numbers;
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("phone_numbers"))) {
            const std::optional<QString> holder = row.text("assigned_user_id");
            // A number without a holder is open to everyone; an assigned one is offered to its
            // holder alone. With one number unassigned, one held by A and one held by B, A gets
            // the first two.
            if (!holder || *holder == userId) {
                numbers.append(row.requiredText("phone_number"));
            }
        }
        co_return numbers;
    });
}

// A failed call, a reply that is not text and a blank name all give nullopt, so a value returned
// here is trimmed and not empty.
QCoro::Task<std::optional<QString>> SmsRepository::companyName() const {
    try {
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("company_name")).execute();
        const Json name = co_await std::move(call);
        if (name.is_string() && !QString::fromStdString(name.get<std::string>()).trimmed().isEmpty()) {
            co_return QString::fromStdString(name.get<std::string>()).trimmed();
        }
    } catch (...) {
        // The placeholder stays in the text, and the composer names it before anything is sent.
    }
    co_return std::nullopt;
}

}  // namespace zelmo
