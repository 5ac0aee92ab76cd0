/*
 * Turns one number's routing into the finished texts of its card, so that painting needs no
 * lookups. The constructor words both destinations through describe(), then gathers the facts and
 * decides on the warning. Group names and member counts are those of the vector passed in; when
 * the groups change, the card has to be built again.
 */
#include "features/routing/presentation/widgets/number_card.h"

#include "core/utils/phone/phone.h"

#include <algorithm>

namespace zelmo {

const QString NumberCard::kUnusedAfterHoursWarning =
    QStringLiteral("An after-hours destination is set, but no business hours are, so the number counts as always open "
                   "and it will never be used.");

// m_number is declared before m_title and so is filled first; `number` has been moved from and
// must not be read here.
NumberCard::NumberCard(NumberRouting number, const std::vector<RingGroup>& groups)
    : m_number(std::move(number)), m_title(Phone::format(m_number.phoneNumber)) {
    m_duringHours = {QStringLiteral("During hours"), m_number.routingType,
                     describe(m_number, groups, m_number.routingType, m_number.routingTarget, m_number.forwardNumber)};
    if (m_number.afterHoursRouting) {
        m_afterHours = {QStringLiteral("After hours"), m_number.afterHoursRouting,
                        describe(m_number, groups, *m_number.afterHoursRouting, m_number.afterHoursTarget,
                                 m_number.afterHoursForwardNumber)};
    } else {
        m_afterHours = {QStringLiteral("After hours"), std::nullopt, QStringLiteral("Same as during hours")};
    }
    // Zero open days means no schedule and reads as "Always open"; five read as "5 open days".
    const int openDays = m_number.openDays();
    m_facts.push_back({QStringLiteral("schedule"),
                       openDays == 0 ? QStringLiteral("Always open") : QString::number(openDays) + QStringLiteral(" open days")});
    m_facts.push_back({QStringLiteral("timer"), QString::number(m_number.ringTimeout) + QStringLiteral("s ring")});
    m_facts.push_back({QStringLiteral("public"), m_number.timezone});
    if (m_number.whisperMessage) {
        m_facts.push_back({QStringLiteral("record_voice_over"), QStringLiteral("Whisper set")});
    }
    m_warns = m_number.afterHoursRouting.has_value() && openDays == 0;
}

QString NumberCard::describe(const NumberRouting& number, const std::vector<RingGroup>& groups, RoutingType type,
                             const std::optional<QString>& target, const std::optional<QString>& forwardNumber) {
    switch (RoutingType::Value(type)) {
    case RoutingType::user:
        // The number carries the name of its own assigned user alone, so a target that is someone
        // else, or is not set, reads as "One agent".
        if (target && target == number.assignedUserId && number.assignedUserName) {
            return *number.assignedUserName;
        }
        return QStringLiteral("One agent");
    case RoutingType::ringGroup: {
        // An unset target equals no id, so it ends up with the same text as a deleted group.
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const RingGroup& g) { return target == g.id; });
        if (group == groups.end()) {
            return QStringLiteral("A ring group that no longer exists");
        }
        // A group with three members ends in " (3)", after its name and strategy.
        const QString head = group->name + QStringLiteral("  -  ") + group->strategy.label();
        return group->isEmpty() ? head + QStringLiteral("  (empty)")
                                : head + QStringLiteral(" (") + QString::number(group->members.size()) + QLatin1Char(')');
    }
    case RoutingType::voicemail:
        return QStringLiteral("Straight to voicemail");
    case RoutingType::forward:
        if (!forwardNumber) {
            return QStringLiteral("Forwarding, but no number is set");
        }
        return QStringLiteral("Forward to ") + Phone::format(forwardNumber);
    }
    // Reached when the value matches none of the cases; the text is then empty.
    return {};
}

}  // namespace zelmo
