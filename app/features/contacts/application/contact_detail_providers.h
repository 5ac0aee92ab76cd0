#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/domain/timeline_entry.h"

#include "state/family.h"
#include "state/future_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The contact the detail panel shows, by id (none when it is gone). It loads again whenever the
// contacts list does, so a save, a do-not-call change or any backend change shows here too. Kept for
// the whole run: reopening a contact finds its last value.
extern const state::FutureProviderFamily<std::optional<Contact>, QString> contactProvider;

// A contact's calls, messages and notes, newest first; loads again whenever the contact does.
extern const state::FutureProviderFamily<std::vector<TimelineEntry>, QString> contactTimelineProvider;

}  // namespace zelmo
