#pragma once

#include "features/contacts/application/contact_opener.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// How other features open the contact form and the contact picker: this feature's dialogs.
extern const state::Provider<std::shared_ptr<const ContactOpener>> contactOpenerProvider;

}  // namespace zelmo
