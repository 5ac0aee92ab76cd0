#pragma once

#include "core/utils/money/money.h"

#include "base/clock.h"
#include "base/json.h"
#include "supabase/supabase_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace zelmo {

// The membership area's backend access: members' bills, subscription, payments and private leads, and
// the super admins' view of members, plans, subscriptions, bills, payment reviews and the GCash
// account. Rows are given as the backend returns them (arrays of objects, or one object, or null when
// there is none). The backend's row rules limit members to their own rows, so member reads add no
// filter of their own. Failures leave as the backend client's own errors; a function's refusal
// becomes a supabase::SupabaseError whose message is the refusal's text. Every list is read whole,
// in pages cut by a total order (the list's own, then the row id), however long it is. A deleted
// member's account is neither listed nor counted.
class MembershipRepository {
public:
    MembershipRepository(supabase::SupabaseClient& client, const Clock& clock) : m_client(client), m_clock(clock) {}

    QCoro::Task<Json> myBills() const;
    QCoro::Task<Json> mySubscription() const;
    // Uploads the proof (never over an existing object), then records the payment; a refused record
    // removes the proof again.
    QCoro::Task<> submitPayment(Money amount, QString billId, QString extension, QByteArray bytes, QString referenceNumber) const;
    // The member's payments sent for review, newest first, with their bill's number and amount.
    QCoro::Task<Json> myPayments() const;
    QCoro::Task<Json> privateLeads() const;
    QCoro::Task<> addPrivateLead(QString email, QString fullName, QString phone) const;
    QCoro::Task<> deletePrivateLead(QString leadId) const;

    // "members", "active", "due", "suspended", "unpaid" and "reviews".
    QCoro::Task<QHash<QString, int>> adminSummary() const;
    QCoro::Task<Json> members() const;
    QCoro::Task<> createMember(QString email, QString fullName, QString password) const;
    QCoro::Task<Json> plans() const;
    QCoro::Task<> createPlan(QString description, QString name, Money price) const;
    QCoro::Task<Json> subscriptions() const;
    QCoro::Task<Json> adminBills() const;
    QCoro::Task<Json> payments() const;
    // A rejection carries its reason, which the member reads with the payment.
    QCoro::Task<> reviewPayment(QString submissionId, bool approve, std::optional<QString> note = std::nullopt) const;
    // The picture a member sent with a payment (its "proof_path" in the proofs bucket), as stored.
    QCoro::Task<QByteArray> paymentProof(QString proofPath) const;
    QCoro::Task<Json> paymentSettings() const;
    QCoro::Task<> savePaymentSettings(QString accountName, QString accountNumber, QString instructions) const;

private:
    // Accounts with the member role, a deleted one excepted; nothing selected yet.
    supabase::QueryBuilder activeMembers() const;
    QCoro::Task<> invoke(QString name, Json body, QString fallback) const;

    supabase::SupabaseClient& m_client;
    const Clock& m_clock;
};

}  // namespace zelmo
