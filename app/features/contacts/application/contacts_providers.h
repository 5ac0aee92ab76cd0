#pragma once

#include "features/contacts/domain/contact.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// The contacts the screen's filter selects (at most 300). Loads again on a filter change, a sign-in
// change and every backend change.
extern const state::FutureProvider<std::vector<Contact>> contactsProvider;
// The tags in use, sorted; loads again whenever the list does. Empty when they cannot be read.
extern const state::FutureProvider<QStringList> contactTagsProvider;
// The id of the contact shown beside the list; none at first. Kept for the whole run.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedContactProvider;

}  // namespace zelmo
