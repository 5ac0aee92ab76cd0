#pragma once

#include "features/contacts/domain/contact_filter.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <optional>

namespace zelmo {

// The contacts screen's filter. It lives for the whole run, so leaving the screen or signing in as
// someone else finds it as it was.
class ContactFilterNotifier : public state::Notifier<ContactFilter> {
public:
    ContactFilter build(state::Ref&) override { return {}; }

    void reset() { setState({}); }
    void setSearch(const QString& search) { setState(state().copyWith({.search = search})); }
    // None clears the status.
    void setStatus(std::optional<ContactStatus> status) {
        setState(state().copyWith({.status = status, .clearStatus = !status}));
    }
    // None clears the tag.
    void setTag(const std::optional<QString>& tag) { setState(state().copyWith({.tag = tag, .clearTag = !tag})); }
};

inline const state::NotifierProvider<ContactFilterNotifier> contactFilterProvider{"contactFilter"};

}  // namespace zelmo
