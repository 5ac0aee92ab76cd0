/*
 * Creates the dialog-based opener with the provider's own container and hands it out as the
 * abstract type, so callers depend only on that interface.
 */
#include "features/contacts/application/contact_opener_provider.h"

#include "features/contacts/presentation/contact_dialog_opener.h"

#include "state/provider_container.h"

namespace zelmo {

const state::Provider<std::shared_ptr<const ContactOpener>> contactOpenerProvider{
    "contactOpener", [](state::Ref& ref) -> std::shared_ptr<const ContactOpener> {
        return std::make_shared<const ContactDialogOpener>(ref.container());
    }};

}  // namespace zelmo
