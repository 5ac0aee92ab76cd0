/*
 * Keeps the account's phone numbers in public.phone_numbers, each method in its own transaction as
 * the service. claim() makes a row pending, and complete() turns it active or abandon() undoes it.
 * Numbers that leave the account stay as released rows, which claim() can take up again, so there
 * is one row per number. sync() brings the whole table in line with the provider's list and so
 * also settles rows left pending.
 */
#include "telephony_admin/number_store.h"

#include "db/transaction.h"

namespace zelmo::gateway {
namespace {

QString booleanText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Keeps a missing value apart from an empty one: the ::numeric cast in claim() would fail on empty
// text.
std::optional<QByteArray> optionalBytes(const std::optional<QString>& text) {
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

// Rows that stop being the account's: no holder, target or routing, and the status "released".
// The condition is SQL over "phone_numbers" and the statement's parameters.
void release(Transaction& tx, const QString& condition, const SqlParams& params) {
    // Calls the function once for each row that matches. The condition becomes part of the SQL, so
    // it must hold placeholders from params and no values.
    tx.exec(QStringLiteral("select internal.reset_number_routing(id) from public.phone_numbers where %1").arg(condition), params);
}

// The user the service acts for in this transaction, whom the table's audit entries name.
void actFor(Transaction& tx, const QString& actor) {
    // The final true limits the setting to this transaction, so the call belongs in the same
    // transaction as the changes and ahead of them.
    SqlParams params;
    tx.exec(QStringLiteral("select set_config('zelmo.acting_user', %1, true)").arg(params.add(actor)), params);
}

}  // namespace

// Asks the table on each call, so a role taken away or a deactivated profile counts at once.
bool NumberStore::isSuperAdmin(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(
        QStringLiteral("select 1 from public.profiles where id = %1::uuid and is_active and role = 'super_admin'").arg(params.add(userId)),
        params);
    tx.commit();
    return row.rows() == 1;
}

NumberStore::Settings NumberStore::settings() {
    Transaction tx(m_connection, Identity::service(), true);
    // If there are several rows, the one with the oldest updated_at is used; with none, all
    // settings stay unset.
    const PgResult row = tx.exec(QStringLiteral(
        "select connection_id, messaging_profile_id, outbound_voice_profile_id from public.telnyx_settings order by updated_at limit 1"));
    tx.commit();
    Settings settings;
    if (row.rows() == 1) {
        // Null and blank text both count as not set, so an order leaves the field out instead of
        // sending an empty id.
        const auto text = [&row](int column) {
            return row.isNull(0, column) || row.text(0, column).trimmed().isEmpty() ? std::nullopt
                                                                                   : std::optional(row.text(0, column).trimmed());
        };
        settings = Settings{text(0), text(1), text(2)};
    }
    return settings;
}

std::optional<NumberStore::Stored> NumberStore::byId(const QString& id) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    // A row without a provider id, such as a pending one, gives empty text there.
    const PgResult row = tx.exec(QStringLiteral("select id, phone_number, status, coalesce(telnyx_number_id, '') from public.phone_numbers "
                                                "where id = %1::uuid")
                                     .arg(params.add(id)),
                                 params);
    tx.commit();
    if (row.rows() == 0) {
        return std::nullopt;
    }
    return Stored{row.text(0, 0), row.text(0, 1), row.text(0, 2), row.text(0, 3)};
}

// Pending rows count as held, so a purchase under way blocks a second one; released rows do not.
bool NumberStore::holds(const QString& phoneNumber) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(
        QStringLiteral("select 1 from public.phone_numbers where phone_number = %1 and status <> 'released'").arg(params.add(phoneNumber)),
        params);
    tx.commit();
    return row.rows() == 1;
}

// One statement decides, so two claims cannot both win. An unknown number is inserted as pending;
// a released one is updated to pending; for a pending or active one the where clause stops the
// update and no row comes back. A second claim made at the same moment waits for the first and
// then finds the row pending.
std::optional<NumberStore::Claim> NumberStore::claim(const ProviderNumber& offer) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString phone = params.add(offer.phoneNumber);
    const QString type = params.add(offer.numberType);
    const QString voice = params.add(booleanText(offer.supportsVoice));
    const QString sms = params.add(booleanText(offer.supportsSms));
    const QString mms = params.add(booleanText(offer.supportsMms));
    const QString cost = params.add(optionalBytes(offer.monthlyCost));
    const QString country = params.add(offer.countryCode.isEmpty() ? std::nullopt : std::optional(offer.countryCode.toUtf8()));
    const PgResult row = tx.exec(
        QStringLiteral("insert into public.phone_numbers (phone_number, status, number_type, supports_voice, supports_sms, supports_mms, "
                       "monthly_cost, country_code) values (%1, 'pending', %2, %3::boolean, %4::boolean, %5::boolean, %6::numeric, %7) "
                       "on conflict (phone_number) do update set status = 'pending', number_type = excluded.number_type, "
                       "supports_voice = excluded.supports_voice, supports_sms = excluded.supports_sms, "
                       "supports_mms = excluded.supports_mms, monthly_cost = excluded.monthly_cost, "
                       "country_code = excluded.country_code, telnyx_number_id = null, purchased_at = null "
                       "where public.phone_numbers.status = 'released' "
                       "returning id, xmax = 0")
            .arg(phone, type, voice, sms, mms, cost, country),
        params);
    if (row.rows() == 0) {
        return std::nullopt;
    }
    // xmax is 0 on a freshly inserted row and set on one the conflict branch updated. abandon()
    // needs to know which it was.
    const Claim claim{row.text(0, 0), row.boolean(0, 1)};
    if (!claim.created) {
        // A number coming back starts without the set-up of its earlier life.
        SqlParams id;
        release(tx, QStringLiteral("id = %1::uuid").arg(id.add(claim.id)), id);
    }
    tx.commit();
    return claim;
}

// jsonb_populate_record() turns the JSON into typed columns, of which just the provider id, the
// connection, the messaging profile and the purchase date are taken. Without a date from the
// provider, now() is stored.
void NumberStore::complete(const QString& id, const ProviderNumber& bought, const QString& actor) {
    Transaction tx(m_connection, Identity::service(), false);
    actFor(tx, actor);
    SqlParams params;
    const QString rowId = params.add(id);
    const QString values = params.add(std::optional(QByteArray::fromStdString(bought.row().dump())));
    tx.exec(QStringLiteral("update public.phone_numbers n set status = 'active', telnyx_number_id = r.telnyx_number_id, "
                           "connection_id = r.connection_id, messaging_profile_id = r.messaging_profile_id, "
                           "purchased_at = coalesce(r.purchased_at, now()) "
                           "from jsonb_populate_record(null::public.phone_numbers, %2::jsonb) r where n.id = %1::uuid")
                .arg(rowId, values),
            params);
    tx.commit();
}

// A row that claim() created is deleted, but only while still pending, so one that sync() has
// since made active survives. A row that existed before goes back to released; it keeps the new
// price and type, and its old routing does not return.
void NumberStore::abandon(const Claim& claim) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(claim.id);
    tx.exec(claim.created ? QStringLiteral("delete from public.phone_numbers where id = %1::uuid and status = 'pending'").arg(id)
                          : QStringLiteral("update public.phone_numbers set status = 'released' where id = %1::uuid").arg(id),
            params);
    tx.commit();
}

// The row itself stays, without its provider id, ready for a later claim().
void NumberStore::markReleased(const QString& id, const QString& actor) {
    Transaction tx(m_connection, Identity::service(), false);
    actFor(tx, actor);
    SqlParams params;
    const QString condition = QStringLiteral("id = %1::uuid").arg(params.add(id));
    release(tx, condition, params);
    tx.exec(QStringLiteral("update public.phone_numbers set status = 'released', telnyx_number_id = null where %1").arg(condition), params);
    tx.commit();
}

// The list must be complete, since whatever it lacks is released; an empty list releases every
// number. With A and B stored and B and C listed, A is released, B is updated if it differs, and C
// is added. One transaction covers all three steps, so a failure leaves the table as it was.
NumberStore::SyncCounts NumberStore::sync(const std::vector<ProviderNumber>& numbers) {
    Json rows = Json::array();
    for (const ProviderNumber& number : numbers) {
        rows.push_back(number.row());
    }
    // The placeholder is written out as $1 because this text goes into several statements, each
    // run with the same single parameter.
    const QString incoming = QStringLiteral("jsonb_populate_recordset(null::public.phone_numbers, $1::jsonb)");
    SqlParams params;
    params.add(std::optional(QByteArray::fromStdString(rows.dump())));
    SyncCounts counts;
    Transaction tx(m_connection, Identity::service(), false);
    const QString gone = QStringLiteral("status <> 'released' and phone_number not in (select r.phone_number from %1 r)").arg(incoming);
    // Must run before the update below: once the status is released, the condition no longer
    // matches these rows.
    release(tx, gone, params);
    counts.released =
        tx.exec(QStringLiteral("update public.phone_numbers set status = 'released', telnyx_number_id = null where %1").arg(gone), params)
            .affectedRows();
    // "is distinct from" treats two nulls as equal, so unchanged rows are neither written nor
    // counted. Price, country and purchase date are not compared: a change in those alone is not
    // stored, and a missing value keeps the stored one. A pending or released number that the
    // provider lists takes the listed status here.
    counts.updated =
        tx.exec(QStringLiteral("update public.phone_numbers n set telnyx_number_id = r.telnyx_number_id, status = r.status, "
                               "number_type = r.number_type, country_code = coalesce(r.country_code, n.country_code), "
                               "supports_voice = r.supports_voice, supports_sms = r.supports_sms, supports_mms = r.supports_mms, "
                               "connection_id = r.connection_id, messaging_profile_id = r.messaging_profile_id, "
                               "monthly_cost = coalesce(r.monthly_cost, n.monthly_cost), purchased_at = coalesce(r.purchased_at, n.purchased_at) "
                               "from %1 r where n.phone_number = r.phone_number and "
                               "(n.telnyx_number_id, n.status, n.number_type, n.supports_voice, n.supports_sms, n.supports_mms, "
                               "n.connection_id, n.messaging_profile_id) is distinct from (r.telnyx_number_id, r.status, r.number_type, "
                               "r.supports_voice, r.supports_sms, r.supports_mms, r.connection_id, r.messaging_profile_id)")
                    .arg(incoming),
                params)
            .affectedRows();
    // The check ignores the status, so a released number that is listed again is left to the
    // update above and gets no second row.
    counts.added = tx.exec(QStringLiteral("insert into public.phone_numbers (phone_number, telnyx_number_id, status, number_type, "
                                          "country_code, supports_voice, supports_sms, supports_mms, connection_id, messaging_profile_id, "
                                          "monthly_cost, purchased_at) select r.phone_number, r.telnyx_number_id, r.status, r.number_type, "
                                          "r.country_code, r.supports_voice, r.supports_sms, r.supports_mms, r.connection_id, "
                                          "r.messaging_profile_id, r.monthly_cost, r.purchased_at from %1 r "
                                          "where not exists (select from public.phone_numbers n where n.phone_number = r.phone_number)")
                                   .arg(incoming),
                           params)
                       .affectedRows();
    tx.commit();
    return counts;
}

}  // namespace zelmo::gateway
