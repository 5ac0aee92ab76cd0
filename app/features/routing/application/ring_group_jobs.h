#pragma once

#include "features/auth/application/session_job.h"
#include "features/routing/domain/member_entry.h"
#include "features/routing/domain/ring_strategy.h"

#include <QString>

#include <vector>

namespace zelmo {

// Saves a ring group with its members in ring order, then reads the groups and the numbers again (a
// number's card names the group it rings).
class RingGroupSave final : public SessionJobOf<void> {
public:
    struct Group {
        // The edited group's id, or the id picked for a new one.
        QString id;
        bool create = false;
        QString name;
        RingStrategy strategy = RingStrategy::simultaneous;
        int ringTimeout = 0;
        bool isActive = true;
        std::vector<MemberEntry> members;
    };

    RingGroupSave(state::ProviderContainer& container, ActionReporter reporter, Group group);

private:
    QCoro::Task<> run() override;

    Group m_group;
};

// Deletes a ring group, then reads the groups and the numbers again.
class RingGroupDelete final : public SessionJobOf<void> {
public:
    RingGroupDelete(state::ProviderContainer& container, ActionReporter reporter, QString groupId);

private:
    QCoro::Task<> run() override;

    QString m_groupId;
};

}  // namespace zelmo
