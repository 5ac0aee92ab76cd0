/*
 * Translates the membership area's reads and changes into table queries, storage calls and backend
 * functions. Lists go through PagedReader with the row id as the last sort key, and single rows
 * through maybeSingle. Function calls have a path of their own: a FunctionError is turned into
 * readable text by refusalText and thrown again as a SupabaseError, while other errors pass
 * through untouched. Sending a payment spans two services, so it uploads the proof first and takes
 * it back when the function refuses.
 */
#include "features/membership/data/membership_repository.h"

#include "core/data/function_reply.h"
#include "core/data/paged_reader.h"
#include "features/membership/domain/payment_proof_path.h"

#include "supabase/errors.h"
#include "supabase/order_direction.h"

#include <cmath>

namespace zelmo {
namespace {

const QString kProofs = QStringLiteral("payment-proofs");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kId = QStringLiteral("id");

// A function's refusal as people read it: the "error" text of the backend's {"error", "code"}, a
// plain text body, or any other body as its JSON text; `fallback` when there is no body.
QString refusalText(const Json& details, const QString& fallback) {
    // The order matters: the "error" text wins over the raw body. {"error": "Bill is settled",
    // "code": "x"} gives "Bill is settled", the plain body "Denied" gives "Denied", and an empty
    // string or null gives the fallback.
    if (auto error = FunctionReply::errorText(details)) {
        return *std::move(error);
    }
    if (details.is_string()) {
        const QString text = QString::fromStdString(details.get<std::string>());
        return text.isEmpty() ? fallback : text;
    }
    // An object without a usable "error" text is shown as its JSON, so the details aren't lost.
    return details.is_null() ? fallback : QString::fromStdString(details.dump());
}

// The amount as a JSON number: the minor units over 10^digits, whose shortest text is the exact
// decimal, so the function compares it with the bill's numeric amount without rounding.
double wireNumber(const Money& amount) {
    // For example 149950 minor units with 2 fraction digits are 149950 / 100 = 1499.5; a currency
    // with 0 digits divides by 1.
    return static_cast<double>(amount.minorUnits()) / std::pow(10.0, amount.fractionDigits());
}

// Counts the rows whose status is one of those given. The statuses must differ from each other,
// since a row is counted once per match: for {"unpaid", "overdue"}, rows with unpaid, paid and
// overdue give 2.
int countWhere(const Json& rows, std::initializer_list<const char*> statuses) {
    int count = 0;
    for (const Json& row : rows) {
        // value() throws on anything but an object, so other rows get a null status. A null or
        // non-text status matches nothing.
        const Json status = row.is_object() ? row.value("status", Json()) : Json();
        for (const char* wanted : statuses) {
            if (status.is_string() && status.get<std::string>() == wanted) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

QCoro::Task<Json> MembershipRepository::myBills() const {
    // The plan's name and the bill's payment submissions come embedded in the bill's row, so a
    // screen can judge the state of a bill without a second read.
    return PagedReader::readAll(m_client.from(QStringLiteral("member_bills"))
                                    .select(QStringLiteral("*, subscription_plans(name), bill_payment_submissions(*)"))
                                    .order(kCreatedAt, supabase::descending),
                                kId);
}

QCoro::Task<Json> MembershipRepository::myPayments() const {
    return PagedReader::readAll(m_client.from(QStringLiteral("bill_payment_submissions"))
                                    .select(QStringLiteral("*, member_bills(bill_number, amount)"))
                                    .order(QStringLiteral("submitted_at"), supabase::descending),
                                kId);
}

QCoro::Task<Json> MembershipRepository::mySubscription() const {
    // Newest first and cut to one row: a member with older subscriptions gets the latest, and
    // maybeSingle, which takes at most one row, gives null when there is none.
    QCoro::Task<Json> read = m_client.from(QStringLiteral("member_subscriptions"))
                                 .select(QStringLiteral("*, subscription_plans(name, description, features)"))
                                 .order(kCreatedAt, supabase::descending)
                                 .limit(1)
                                 .maybeSingle();
    co_return co_await std::move(read);
}

// The arguments are taken by value because the coroutine still needs them after it suspends for
// the upload.
QCoro::Task<> MembershipRepository::submitPayment(Money amount, QString billId, QString extension, QByteArray bytes,
                                                  QString referenceNumber) const {
    const QString path = paymentProofPath(m_client.auth().currentUserId().value_or(QString()), billId, m_clock.now(), extension);
    const supabase::StorageBucket proofs = m_client.storage().from(kProofs);
    // The upload goes first because the function is given the proof's path. With upsert off, an
    // object already at that path makes the upload fail and is not replaced.
    QCoro::Task<QString> upload = proofs.upload(path, std::move(bytes), supabase::UploadOptions{.upsert = false});
    co_await std::move(upload);
    // A list of pairs that start with a text becomes a JSON object. The amount goes as a number,
    // not a text, and the reference number without the spaces around it.
    const Json body{{"bill_id", billId.toStdString()},
                    {"amount", wireNumber(amount)},
                    {"reference_number", referenceNumber.trimmed().toStdString()},
                    {"proof_path", path.toStdString()}};
    // Carries the refusal out of the handler, because C++ doesn't allow co_await inside a catch
    // block and removing the proof needs one.
    std::optional<QString> refused;
    try {
        QCoro::Task<Json> call = m_client.functions().invoke(QStringLiteral("submit-member-payment"), body);
        co_await std::move(call);
    } catch (const supabase::FunctionError& failure) {
        refused = refusalText(failure.details(), QStringLiteral("Payment submission failed"));
    }
    if (refused) {
        // The refused payment has no use for its proof, so the object goes before the error is
        // thrown; once the throw leaves the function, nothing here would remove it.
        QCoro::Task<Json> removing = proofs.remove({path});
        co_await std::move(removing);
        throw supabase::SupabaseError(*refused);
    }
}

QCoro::Task<Json> MembershipRepository::privateLeads() const {
    // The "!inner" join leaves out leads without a contact, and the "contact:" prefix renames the
    // embedded contacts row to "contact" in the result.
    return PagedReader::readAll(m_client.from(QStringLiteral("leads"))
                                    .select(QStringLiteral("id, notes, call_status, created_at, contact:contacts!inner(full_name, phone_primary_e164, email)"))
                                    .order(kCreatedAt, supabase::descending),
                                kId);
}

QCoro::Task<> MembershipRepository::addPrivateLead(QString email, QString fullName, QString phone) const {
    // The function's parameters are matched by name, so these keys have to equal its "p_" names.
    // The notes are sent as an explicit null.
    QCoro::Task<Json> call = m_client
                                 .rpc(QStringLiteral("create_private_member_lead"),
                                      Json{{"p_full_name", fullName.toStdString()},
                                           {"p_phone", phone.toStdString()},
                                           {"p_email", email.toStdString()},
                                           {"p_notes", nullptr}})
                                 .execute();
    co_await std::move(call);
}

QCoro::Task<> MembershipRepository::deletePrivateLead(QString leadId) const {
    // The id filter is what limits the delete to one lead; without it the request would cover
    // every row the backend lets this user delete.
    QCoro::Task<Json> call = m_client.from(QStringLiteral("leads")).remove().eq(QStringLiteral("id"), leadId).execute();
    co_await std::move(call);
}

// Gives the six numbers of the administrator's overview, worked out here from the rows' ids and
// statuses.
QCoro::Task<QHash<QString, int>> MembershipRepository::adminSummary() const {
    // Counted, not listed: each read comes by key. A deleted member's account is no member any more.
    const QString keyAndStatus = QStringLiteral("id, status");
    // QCoro tasks start when they are called, so the four reads are under way before the first is
    // awaited, and the total wait is nearer to the slowest read than to the sum.
    QCoro::Task<Json> readMembers = PagedReader::readAllByKey(activeMembers().select(kId), kId);
    QCoro::Task<Json> readSubscriptions =
        PagedReader::readAllByKey(m_client.from(QStringLiteral("member_subscriptions")).select(keyAndStatus), kId);
    QCoro::Task<Json> readBills = PagedReader::readAllByKey(m_client.from(QStringLiteral("member_bills")).select(keyAndStatus), kId);
    QCoro::Task<Json> readPayments =
        PagedReader::readAllByKey(m_client.from(QStringLiteral("bill_payment_submissions")).select(keyAndStatus), kId);
    const Json members = co_await std::move(readMembers);
    const Json subscriptions = co_await std::move(readSubscriptions);
    const Json bills = co_await std::move(readBills);
    const Json payments = co_await std::move(readPayments);
    // A subscription is counted under at most one of "active", "due" and "suspended", and under
    // none with another status. "unpaid" includes overdue bills, and "reviews" joins sent payments
    // with those already under review.
    co_return QHash<QString, int>{
        {QStringLiteral("members"), static_cast<int>(members.size())},
        {QStringLiteral("active"), countWhere(subscriptions, {"active"})},
        {QStringLiteral("due"), countWhere(subscriptions, {"payment_due"})},
        {QStringLiteral("suspended"), countWhere(subscriptions, {"suspended"})},
        {QStringLiteral("unpaid"), countWhere(bills, {"unpaid", "overdue"})},
        {QStringLiteral("reviews"), countWhere(payments, {"submitted", "under_review"})},
    };
}

QCoro::Task<Json> MembershipRepository::members() const {
    // Shares its filter with adminSummary, so the list and the "members" count agree on who is a
    // member.
    return PagedReader::readAll(
        activeMembers()
            .select(QStringLiteral("id, full_name, email, contact_number, address, created_at"))
            .order(kCreatedAt, supabase::descending),
        kId);
}

supabase::QueryBuilder MembershipRepository::activeMembers() const {
    supabase::QueryBuilder query = m_client.from(QStringLiteral("profiles"));
    // The filters change `query` itself, so the returned reference can be dropped. The nullopt
    // stands for SQL null: rows with a deletion time are left out.
    query.eq(QStringLiteral("role"), QStringLiteral("member")).is(QStringLiteral("deleted_at"), std::nullopt);
    return query;
}

QCoro::Task<> MembershipRepository::createMember(QString email, QString fullName, QString password) const {
    // The password is sent exactly as typed, while spaces around the name and the e-mail address
    // are cut.
    return invoke(QStringLiteral("create-member"),
                  Json{{"full_name", fullName.trimmed().toStdString()},
                       {"email", email.trimmed().toStdString()},
                       {"password", password.toStdString()}},
                  QStringLiteral("Member creation failed"));
}

// Cheapest first. Plans with the same price are ordered by their id, so a page border between them
// neither repeats nor skips one.
QCoro::Task<Json> MembershipRepository::plans() const {
    return PagedReader::readAll(
        m_client.from(QStringLiteral("subscription_plans")).select().order(QStringLiteral("price"), supabase::ascending),
        kId);
}

QCoro::Task<> MembershipRepository::createPlan(QString description, QString name, Money price) const {
    // Goes straight to the table and not through a function, so a failure leaves as the client's
    // own error, without refusalText.
    QCoro::Task<Json> call = m_client.from(QStringLiteral("subscription_plans"))
                                 .insert(Json{{"name", name.trimmed().toStdString()},
                                              {"price", price.toJson()},
                                              {"description", description.trimmed().toStdString()}})
                                 .execute();
    co_await std::move(call);
}

QCoro::Task<Json> MembershipRepository::subscriptions() const {
    // The name after "!" is the foreign key to follow to profiles, which settles the join when two
    // tables are linked in more than one way.
    return PagedReader::readAll(m_client.from(QStringLiteral("member_subscriptions"))
                                    .select(QStringLiteral("*, profiles!member_subscriptions_member_id_fkey(full_name, email), subscription_plans(name)"))
                                    .order(kCreatedAt, supabase::descending),
                                kId);
}

QCoro::Task<Json> MembershipRepository::adminBills() const {
    // Of the submissions just the status is embedded; the payments themselves come from
    // payments().
    return PagedReader::readAll(m_client.from(QStringLiteral("member_bills"))
                                    .select(QStringLiteral("*, profiles!member_bills_member_id_fkey(full_name, email), subscription_plans(name), "
                                                           "bill_payment_submissions(status)"))
                                    .order(kCreatedAt, supabase::descending),
                                kId);
}

QCoro::Task<Json> MembershipRepository::payments() const {
    return PagedReader::readAll(m_client.from(QStringLiteral("bill_payment_submissions"))
                                    .select(QStringLiteral("*, member_bills(bill_number, amount, due_date, member_id), "
                                                           "profiles!bill_payment_submissions_member_id_fkey(full_name, email)"))
                                    .order(QStringLiteral("submitted_at"), supabase::descending),
                                kId);
}

QCoro::Task<> MembershipRepository::reviewPayment(QString submissionId, bool approve, std::optional<QString> note) const {
    // Approval and rejection are separate functions with the same body. The "note" key is present
    // in both cases, and null when no note is given.
    return invoke(approve ? QStringLiteral("approve-member-payment") : QStringLiteral("reject-member-payment"),
                  Json{{"submission_id", submissionId.toStdString()}, {"note", note ? Json(note->toStdString()) : Json()}},
                  QStringLiteral("Payment review failed"));
}

QCoro::Task<QByteArray> MembershipRepository::paymentProof(QString proofPath) const {
    QCoro::Task<QByteArray> download = m_client.storage().from(kProofs).download(proofPath);
    co_return co_await std::move(download);
}

QCoro::Task<Json> MembershipRepository::paymentSettings() const {
    QCoro::Task<Json> read =
        m_client.from(QStringLiteral("payment_settings")).select().eq(QStringLiteral("payment_method"), QStringLiteral("gcash")).maybeSingle();
    co_return co_await std::move(read);
}

// Writes the one GCash row: the current row is looked up first, then updated by its id, or
// inserted when there is none.
QCoro::Task<> MembershipRepository::savePaymentSettings(QString accountName, QString accountNumber, QString instructions) const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    // Built before the read, so the time is that of the save request. It is written in UTC with
    // milliseconds, and "uploaded_by" is null when no user is signed in.
    const Json row{{"payment_method", "gcash"},
                   {"display_name", "GCash"},
                   {"account_name", accountName.trimmed().toStdString()},
                   {"account_number", accountNumber.trimmed().toStdString()},
                   {"instructions", instructions.trimmed().toStdString()},
                   {"is_active", true},
                   {"uploaded_by", userId ? Json(userId->toStdString()) : Json()},
                   {"updated_at", m_clock.now().toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    QCoro::Task<Json> readCurrent = paymentSettings();
    const Json current = co_await std::move(readCurrent);
    // With no row yet, paymentSettings() gives null and so does this id, which leads to the insert
    // below.
    const Json id = current.is_object() ? current.value("id", Json()) : Json();
    if (!id.is_string()) {
        QCoro::Task<Json> insert = m_client.from(QStringLiteral("payment_settings")).insert(row).execute();
        co_await std::move(insert);
        co_return;
    }
    QCoro::Task<Json> update = m_client.from(QStringLiteral("payment_settings"))
                                   .update(row)
                                   .eq(QStringLiteral("id"), QString::fromStdString(id.get<std::string>()))
                                   .execute();
    co_await std::move(update);
}

// Calls a backend function whose reply isn't needed. Name, body and fallback are taken by value,
// so callers such as createMember can pass temporaries and return the task without awaiting it.
QCoro::Task<> MembershipRepository::invoke(QString name, Json body, QString fallback) const {
    std::optional<QString> refused;
    try {
        QCoro::Task<Json> call = m_client.functions().invoke(name, std::move(body));
        co_await std::move(call);
    } catch (const supabase::FunctionError& failure) {
        // The fallback is used when the refusal has no body or an empty text.
        refused = refusalText(failure.details(), fallback);
    }
    if (refused) {
        throw supabase::SupabaseError(*refused);
    }
}

}  // namespace zelmo
