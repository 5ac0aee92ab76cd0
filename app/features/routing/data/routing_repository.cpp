/*
 * Reads and writes numbers, business hours, ring groups and holidays through the Supabase client.
 * Requests go through run, which wraps them in asAppFailure, and the reads then build their
 * records inside readAsAppFailure, so request errors and bad rows are handled at two separate
 * points. The arguments are taken by value because these methods are coroutines and may still need
 * them after the caller's own variables are gone.
 */
#include "features/routing/data/routing_repository.h"

#include "core/data/json_values.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/null_if_blank.h"
#include "features/auth/data/staff_profiles.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

const QString kNumbers = QStringLiteral("phone_numbers");
const QString kHours = QStringLiteral("business_hours");
const QString kGroups = QStringLiteral("ring_groups");
const QString kHolidays = QStringLiteral("holidays");
const QString kId = QStringLiteral("id");

Json text(const QString& value) {
    return Json(value.toStdString());
}

// Keeps the order of the rows. Nothing is caught per row, so one row that throws ends the whole
// read instead of being skipped.
template <class Record>
std::vector<Record> records(const Json& rows, const QString& table) {
    return readAsAppFailure([&] {
        std::vector<Record> list;
        for (const RowReader& row : RowReader::rows(rows, table)) {
            list.push_back(Record::fromMap(row.json()));
        }
        return list;
    });
}

}  // namespace

// The records are built from these columns alone, so a field that NumberRouting::fromMap reads has
// to be listed here. The profile is joined through a named foreign key, which settles the link
// even if the two tables are related in more than one way. The hours arrive nested in their
// number, without a second request.
const QString RoutingRepository::kNumberColumns = QStringLiteral(
    "id, phone_number, caller_id_name, assigned_user_id, routing_type, routing_target, forward_number, ring_timeout, "
    "timezone, after_hours_routing, after_hours_target, after_hours_forward_number, voicemail_greeting, whisper_message, supports_voice, "
    "profiles!phone_numbers_assigned_user_id_fkey(full_name), "
    "business_hours(id, phone_number_id, day_of_week, open_time, close_time, is_closed, timezone)");

// Nests the members in their group and the profile in its member, so one request brings the whole
// list.
const QString RoutingRepository::kRingGroupColumns = QStringLiteral(
    "id, name, strategy, ring_timeout, is_active, "
    "ring_group_members(id, ring_group_id, user_id, priority, profiles(full_name, presence, extension))");

// The query moves into the closure and is executed there, so a failure to start the request passes
// through asAppFailure as well as one while waiting. The lambda is itself a coroutine that reaches
// the query through its closure, so the closure must stay alive until the request ends.
QCoro::Task<Json> RoutingRepository::run(supabase::QueryBuilder query) {
    return asAppFailure([this, query = std::move(query)]() mutable -> QCoro::Task<Json> {
        QCoro::Task<Json> rows = query.execute();
        co_return co_await std::move(rows);
    });
}

QCoro::Task<std::vector<NumberRouting>> RoutingRepository::numbers() {
    // A number must be both active and able to take voice calls to be listed.
    QCoro::Task<Json> reading = run(std::move(m_client.from(kNumbers)
                                                  .select(kNumberColumns)
                                                  .eq(QStringLiteral("status"), QStringLiteral("active"))
                                                  .eq(QStringLiteral("supports_voice"), true)
                                                  .order(QStringLiteral("phone_number"), supabase::ascending)));
    const Json rows = co_await std::move(reading);
    co_return records<NumberRouting>(rows, kNumbers);
}

// The checks run before anything is sent, and the first that fails decides the message. As this is
// a coroutine, the AppFailure reaches the caller at the co_await and not at the call.
QCoro::Task<> RoutingRepository::saveRouting(QString numberId, RoutingType type, std::optional<QString> target,
                                             QString forwardNumber, int ringTimeout, QString timezone,
                                             std::optional<RoutingType> afterHoursType,
                                             std::optional<QString> afterHoursTarget, QString afterHoursForwardNumber,
                                             QString greeting, QString whisper) {
    // A number that can't be dialled matters just when the type forwards; for other types the
    // column is set to null whatever was entered.
    const std::optional<QString> forward = Phone::toE164(forwardNumber);
    if (type == RoutingType::forward && !forward) {
        throw AppFailure(QStringLiteral("Forwarding needs a dialable number to forward to."));
    }
    if (type.needsTarget() && !target) {
        throw AppFailure(QStringLiteral("Choose which ") + type.label().toLower() + QStringLiteral(" receives these calls."));
    }
    // After hours the same choices must be complete: the backend sends a call with no target or no
    // number to voicemail.
    const bool forwardsAfterHours = afterHoursType == RoutingType::forward;
    const std::optional<QString> afterHoursForward = Phone::toE164(afterHoursForwardNumber);
    if (forwardsAfterHours && !afterHoursForward) {
        throw AppFailure(QStringLiteral("Forwarding after hours needs a dialable number to forward to."));
    }
    // Without an after-hours type both flags are false: an empty optional never equals forward,
    // and && stops before the dereference. Neither after-hours check can then fail, and the three
    // after-hours columns are written as null, which clears values stored earlier.
    const bool afterHoursNeedsTarget = afterHoursType && afterHoursType->needsTarget();
    if (afterHoursNeedsTarget && !afterHoursTarget) {
        throw AppFailure(QStringLiteral("Choose which ") + afterHoursType->label().toLower() +
                         QStringLiteral(" receives calls after hours."));
    }
    // Each period forwards to a number of its own, kept only while it forwards.
    Json values{
        {"routing_type", type.wire().toStdString()},
        {"routing_target", type.needsTarget() ? textOrNull(target) : Json(nullptr)},
        {"forward_number", type == RoutingType::forward ? textOrNull(forward) : Json(nullptr)},
        {"ring_timeout", ringTimeout},
        {"timezone", timezone.toStdString()},
        {"after_hours_routing", afterHoursType ? text(afterHoursType->wire()) : Json(nullptr)},
        {"after_hours_target", afterHoursNeedsTarget ? textOrNull(afterHoursTarget) : Json(nullptr)},
        {"after_hours_forward_number", forwardsAfterHours ? textOrNull(afterHoursForward) : Json(nullptr)},
        {"voicemail_greeting", textOrNull(nullIfBlank(greeting))},
        {"whisper_message", textOrNull(nullIfBlank(whisper))},
    };
    // The id comes back only when a row was written: an update matching nothing is no success.
    QCoro::Task<Json> updating = run(std::move(
        m_client.from(kNumbers).update(std::move(values)).eq(kId, numberId).select(kId)));
    const Json written = co_await std::move(updating);
    // The array test comes first because an object or a string can be non-empty too, without being
    // a list of written rows.
    if (!written.is_array() || written.empty()) {
        throw AppFailure(QStringLiteral("That record no longer exists."));
    }
}

QCoro::Task<> RoutingRepository::saveBusinessHours(std::vector<BusinessHours> days, QString numberId, QString timezone) {
    Json rows = Json::array();
    for (const BusinessHours& day : days) {
        // The zone comes from the parameter and not from the day, so the rows of one number share
        // it.
        rows.push_back(Json{{"phone_number_id", numberId.toStdString()},
                            {"day_of_week", day.dayOfWeek},
                            {"open_time", day.openTime.toStdString()},
                            {"close_time", day.closeTime.toStdString()},
                            {"is_closed", day.isClosed},
                            {"timezone", timezone.toStdString()}});
    }
    supabase::UpsertOptions options;
    // Number and weekday together identify a row: an existing pair is overwritten and a new one
    // inserted. Weekdays missing from the list keep their rows, so passing two days changes at
    // most two.
    options.onConflict = QStringList{QStringLiteral("phone_number_id"), QStringLiteral("day_of_week")};
    QCoro::Task<Json> writing = run(std::move(m_client.from(kHours).upsert(std::move(rows), options)));
    co_await std::move(writing);
}

QCoro::Task<std::vector<RingGroup>> RoutingRepository::ringGroups() {
    // Orders the groups by name; no order is asked for the members nested in them.
    QCoro::Task<Json> reading =
        run(std::move(m_client.from(kGroups).select(kRingGroupColumns).order(QStringLiteral("name"), supabase::ascending)));
    const Json rows = co_await std::move(reading);
    co_return records<RingGroup>(rows, kGroups);
}

QCoro::Task<> RoutingRepository::saveRingGroup(QString id, bool create, QString name, RingStrategy strategy,
                                               int ringTimeout, bool isActive, std::vector<MemberEntry> members) {
    Json entries = Json::array();
    for (const MemberEntry& member : members) {
        // The ring order travels in the priority, which is sent as given and not worked out from
        // the position in the list.
        entries.push_back(Json{{"user_id", member.userId.toStdString()}, {"priority", member.priority}});
    }
    // One call to a database function carries the group and its members, so they aren't split over
    // separate requests. The name is trimmed first: "  Sales " is sent as "Sales".
    QCoro::Task<Json> saving = run(m_client.rpc(QStringLiteral("save_ring_group"),
                                                Json{{"p_id", id.toStdString()},
                                                     {"p_create", create},
                                                     {"p_name", name.trimmed().toStdString()},
                                                     {"p_strategy", strategy.wire().toStdString()},
                                                     {"p_ring_timeout", ringTimeout},
                                                     {"p_is_active", isActive},
                                                     {"p_members", std::move(entries)}}));
    co_await std::move(saving);
}

QCoro::Task<> RoutingRepository::deleteRingGroup(QString id) {
    // The id filter is what limits the delete to one group. No row is asked back, so an id that
    // matches nothing isn't told apart from a real delete.
    QCoro::Task<Json> deleting = run(std::move(m_client.from(kGroups).remove().eq(kId, id)));
    co_await std::move(deleting);
}

// Finds the numbers that ring the group in or after hours. The condition is tested per row, so a
// number using the group for both is listed once.
QCoro::Task<QStringList> RoutingRepository::numbersUsingGroup(QString ringGroupId) {
    QCoro::Task<Json> reading = run(std::move(m_client.from(kNumbers)
                                                  .select(QStringLiteral("phone_number"))
                                                  .orWhere({supabase::Filter::eq(QStringLiteral("routing_target"), ringGroupId),
                                                            supabase::Filter::eq(QStringLiteral("after_hours_target"), ringGroupId)})));
    const Json rows = co_await std::move(reading);
    co_return readAsAppFailure([&] {
        QStringList numbers;
        for (const RowReader& row : RowReader::rows(rows, kNumbers)) {
            // A missing number becomes an empty string, so the list still has one entry per
            // matching row.
            numbers << row.text("phone_number").value_or(QString());
        }
        return numbers;
    });
}

QCoro::Task<std::vector<Holiday>> RoutingRepository::holidays() {
    QCoro::Task<Json> reading = run(std::move(m_client.from(kHolidays)
                                                  .select(QStringLiteral("id, holiday_date, name, phone_number_id"))
                                                  .order(QStringLiteral("holiday_date"), supabase::ascending)));
    const Json rows = co_await std::move(reading);
    // Read once, after the rows have arrived, so that the holidays are all built against the same
    // local moment.
    const QDateTime now = m_clock.now().toLocalTime();
    co_return readAsAppFailure([&] {
        std::vector<Holiday> list;
        for (const RowReader& row : RowReader::rows(rows, kHolidays)) {
            // Holiday::fromMap needs the time as well as the row, which is why the loop is written
            // out here instead of calling records.
            list.push_back(Holiday::fromMap(row.json(), now));
        }
        return list;
    });
}

QCoro::Task<> RoutingRepository::addHoliday(QDate date, QString name, std::optional<QString> phoneNumberId) {
    // The date is sent as a plain day without time or zone, such as 2026-03-07, so no conversion
    // can shift it. A blank name is stored as null, and a null number makes the holiday count for
    // all numbers.
    Json row{{"holiday_date", date.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
             {"name", textOrNull(nullIfBlank(name))},
             {"phone_number_id", textOrNull(phoneNumberId)}};
    QCoro::Task<Json> inserting = run(std::move(m_client.from(kHolidays).insert(std::move(row))));
    co_await std::move(inserting);
}

QCoro::Task<> RoutingRepository::deleteHoliday(QString id) {
    QCoro::Task<Json> deleting = run(std::move(m_client.from(kHolidays).remove().eq(kId, id)));
    co_await std::move(deleting);
}

QCoro::Task<std::vector<AgentChoice>> RoutingRepository::agents() {
    supabase::QueryBuilder query = m_client.from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name, extension"));
    // StaffProfiles::activeByName completes the query, so the choice of profiles and their order
    // are settled there and just the columns here.
    QCoro::Task<Json> reading = run(std::move(StaffProfiles::activeByName(query)));
    const Json rows = co_await std::move(reading);
    co_return readAsAppFailure([&] {
        std::vector<AgentChoice> choices;
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("profiles"))) {
            // The id is the one field read as required. A missing name is replaced by "Unnamed" so
            // that the agent can still be picked, while the extension is passed on as it was read.
            choices.push_back(AgentChoice{row.text("extension"), row.requiredText("id"),
                                          row.text("full_name").value_or(QStringLiteral("Unnamed"))});
        }
        return choices;
    });
}

}  // namespace zelmo
