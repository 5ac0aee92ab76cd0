#pragma once

#include "features/routing/domain/agent_choice.h"
#include "features/routing/domain/business_hours.h"
#include "features/routing/domain/holiday.h"
#include "features/routing/domain/member_entry.h"
#include "features/routing/domain/number_routing.h"
#include "features/routing/domain/ring_group.h"

#include "base/clock.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// Where each of the account's numbers sends its calls: routing, opening hours, ring groups and
// holidays. The backend applies them to live calls; this class only reads and writes them. Every
// failure leaves as AppFailure.
class RoutingRepository {
public:
    // The select of numbers(), exactly as sent.
    static const QString kNumberColumns;
    static const QString kRingGroupColumns;

    explicit RoutingRepository(supabase::SupabaseClient& client, Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}

    // Active voice numbers, by number.
    QCoro::Task<std::vector<NumberRouting>> numbers();
    // Checks first, in and out of hours alike: a forward needs a dialable number, one agent or a ring
    // group needs a target; a forward in and out of hours goes to one number, the number's only one.
    // Blank texts are stored as null, a target only for the types that use one, the forward number
    // only while either routing forwards. A number that no longer exists fails with "That record no
    // longer exists.".
    QCoro::Task<> saveRouting(QString numberId, RoutingType type, std::optional<QString> target, QString forwardNumber,
                              int ringTimeout, QString timezone, std::optional<RoutingType> afterHoursType,
                              std::optional<QString> afterHoursTarget, QString afterHoursForwardNumber, QString greeting,
                              QString whisper);
    // All given days in one upsert on (number, weekday), each with `timezone`.
    QCoro::Task<> saveBusinessHours(std::vector<BusinessHours> days, QString numberId, QString timezone);

    QCoro::Task<std::vector<RingGroup>> ringGroups();
    // Saves the group (the name trimmed) and its members, in ring order, in one transaction: on any
    // failure the group and its members stay as they were. A new group (`create`) takes the id the
    // caller picked, so saving it again after a lost answer updates it instead of adding a second
    // group; an edit of a group that is gone fails with "That record no longer exists.".
    QCoro::Task<> saveRingGroup(QString id, bool create, QString name, RingStrategy strategy, int ringTimeout,
                                bool isActive, std::vector<MemberEntry> members);
    QCoro::Task<> deleteRingGroup(QString id);
    // The numbers (of any status) whose daytime or after-hours target is the group.
    QCoro::Task<QStringList> numbersUsingGroup(QString ringGroupId);

    // Latest first.
    QCoro::Task<std::vector<Holiday>> holidays();
    // `date` is the picked local calendar day, stored as that day whatever the time zone.
    QCoro::Task<> addHoliday(QDate date, QString name, std::optional<QString> phoneNumberId);
    QCoro::Task<> deleteHoliday(QString id);

    // Every active user, of any role, by name Z to A.
    QCoro::Task<std::vector<AgentChoice>> agents();

private:
    QCoro::Task<Json> run(supabase::QueryBuilder query);

    supabase::SupabaseClient& m_client;
    Clock& m_clock;
};

}  // namespace zelmo
