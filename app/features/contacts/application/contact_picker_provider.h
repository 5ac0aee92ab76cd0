#pragma once

#include "features/contacts/domain/contact.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The contacts that pickers offer and typed numbers are matched against, in the contact list's order.
// Empty until the contacts list is served from the backend.
inline const state::FutureProvider<std::vector<Contact>> contactPickerProvider{
    "contactPicker", state::FutureProvider<std::vector<Contact>>::constant({})};

}  // namespace zelmo
