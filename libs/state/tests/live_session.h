#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/ref.h"

#include <QString>

namespace zelmo::state::test {

// A signed-in user as the app's profile holds it: who, what they may do, and a presence that changes
// while they work.
struct Member {
    QString id;
    QString role;
    QString presence;
    bool operator==(const Member&) const = default;
};

class MemberController : public Notifier<Member> {
public:
    Member build(Ref&) override { return {"ann", "agent", "available"}; }
    void set(Member member) { setState(std::move(member)); }
};

inline const NotifierProvider<MemberController> memberControllerProvider{"memberController"};

// The member, identified by their id so that nothing built for one member is shown to the next.
inline const Provider<Member> memberProvider{"member", [](Ref& ref) {
    Member member = ref.watch(memberControllerProvider);
    ref.identifyAs(member.id);
    return member;
}};

}  // namespace zelmo::state::test
