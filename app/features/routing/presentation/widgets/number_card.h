#pragma once

#include "features/routing/domain/number_routing.h"
#include "features/routing/domain/ring_group.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// What one number's card says: the formatted number, where calls go during and after hours, the
// facts of its set-up, and whether an after-hours destination can never be used. Built once per
// number; the card list paints it.
class NumberCard {
public:
    struct Destination {
        QString label;
        std::optional<RoutingType> type;  // none: the dash of "same as during hours"
        QString text;
    };
    struct Fact {
        QString glyph;  // a Material Icons name
        QString text;
    };

    static const QString kUnusedAfterHoursWarning;

    NumberCard(NumberRouting number, const std::vector<RingGroup>& groups);

    // Where a call of this number goes for `type`, `target` and `forwardNumber`, in words.
    static QString describe(const NumberRouting& number, const std::vector<RingGroup>& groups, RoutingType type,
                            const std::optional<QString>& target, const std::optional<QString>& forwardNumber);

    const NumberRouting& number() const { return m_number; }
    QString title() const { return m_title; }
    const std::optional<QString>& callerIdName() const { return m_number.callerIdName; }
    const Destination& duringHours() const { return m_duringHours; }
    const Destination& afterHours() const { return m_afterHours; }
    const std::vector<Fact>& facts() const { return m_facts; }
    bool warnsOfUnusedAfterHours() const { return m_warns; }

private:
    NumberRouting m_number;
    QString m_title;
    Destination m_duringHours;
    Destination m_afterHours;
    std::vector<Fact> m_facts;
    bool m_warns;
};

}  // namespace zelmo
