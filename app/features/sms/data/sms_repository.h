#pragma once

#include "base/clock.h"
#include "core/data/paged_reader.h"
#include "features/sms/domain/send_result.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/domain/sms_template.h"
#include "features/sms/domain/sms_thread.h"

#include "supabase/supabase_client.h"
#include "supabase/table_stream.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Every backend access of text messaging: conversations, a conversation's live messages, sending
// through "send-sms", deleting and cancelling messages, the templates and the numbers a user may send
// from. Every failure leaves as an AppFailure. Holds only the client handle and the clock: an
// operation in flight does not need the repository to live on (the provider replaces it on every
// database revision).
class SmsRepository {
public:
    static constexpr const char* kThreadSelect =
        "id, our_number, contact_number, contact_id, assigned_user_id, last_message_at, last_message_preview, "
        "unread_count, contact:contacts(full_name, sms_opted_out, is_dnc)";
    static constexpr const char* kTemplateSelect =
        "id, name, category, body, variables, is_active, booking_category_id, booking_categories(name)";
    static constexpr const char* kSendableSelect = "phone_number, assigned_user_id";
    // The most rows the server returns to one read.
    static constexpr std::size_t kReadCap = PagedReader::kPageSize;
    // `client` and `clock` must outlive the repository, its copies and every operation they start.
    explicit SmsRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Every conversation, the most recently active first. A search of three digits or more
    // (counting only its digits) looks in the contact's number, a shorter one in the preview.
    QCoro::Task<std::vector<SmsThread>> threads(std::optional<QString> search = std::nullopt) const;
    // The most recently active conversation with this number, once normalised; none when the number
    // does not normalise, there is none, or the read fails.
    QCoro::Task<std::optional<SmsThread>> threadForNumber(QString number) const;
    // Clears the conversation's unread count, or with `shownThrough` (a message id) leaves unread only
    // the inbound messages that came after that message; a failure is ignored.
    QCoro::Task<> markRead(QString threadId, std::optional<QString> shownThrough = std::nullopt) const;

    // The conversation's messages, newest first: the whole list at the start and after every change
    // to it, though a read returns at most kReadCap rows (the newest), and the later ones come on top.
    // A malformed row reports its error instead of a list. Cancel or destroy the handle to stop.
    std::unique_ptr<supabase::TableStream> watchMessages(const QString& threadId,
                                                         std::function<void(std::vector<SmsMessage>)> onData,
                                                         std::function<void(std::exception_ptr)> onError) const;

    // Every message of the conversation created up to `through` (to the millisecond), newest first,
    // read page by page past the server's cap.
    QCoro::Task<std::vector<SmsMessage>> messagesThrough(QString threadId, QDateTime through) const;

    // Sends now, or stores for `scheduledFor` (sent as UTC). An empty `fromNumber` is still sent: the
    // backend then picks the sender.
    QCoro::Task<SendResult> send(QString to, QString body, std::optional<QString> fromNumber = std::nullopt,
                                 QStringList mediaUrls = {},
                                 std::optional<QDateTime> scheduledFor = std::nullopt) const;
    // Sends the message again from the number it was sent from, at once.
    QCoro::Task<SendResult> retry(SmsMessage message) const;

    // Both fail when no row went: the backend's rules may let a delete through that removes nothing,
    // and a message that has left "scheduled" has gone out and must not be erased as if cancelled.
    QCoro::Task<> deleteMessage(QString id) const;
    QCoro::Task<> cancelScheduled(QString id) const;

    // Every template, by name descending.
    QCoro::Task<std::vector<SmsTemplate>> templates() const;
    // Inserts (no id) or updates the template and returns it as stored. An active template linked to
    // a booking category is refused while another active one is linked to the same category.
    QCoro::Task<SmsTemplate> saveTemplate(std::optional<QString> id, QString name, QString category, QString body,
                                          std::optional<QString> bookingCategoryId, bool isActive) const;
    QCoro::Task<> deleteTemplate(QString id) const;

    // The active SMS-capable numbers shared with everyone or held by `userId`, in E.164, by number
    // descending.
    QCoro::Task<QStringList> sendableNumbers(QString userId) const;

    // The company's name as its texts sign off (the outgoing mail's sender name); none when it is not
    // set or cannot be read, and a placeholder for it then stays to be filled in by hand.
    QCoro::Task<std::optional<QString>> companyName() const;

private:
    supabase::SupabaseClient* m_client;
    Clock* m_clock;
};

}  // namespace zelmo
