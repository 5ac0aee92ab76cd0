/*
 * Binds the provider container into a function object that shows the booking form.
 */
#include "features/booking/application/booking_form_opener_provider.h"

#include "features/booking/presentation/booking_form_dialog.h"

#include "state/provider_container.h"

namespace zelmo {

const state::Provider<BookingFormOpener> bookingFormOpenerProvider{
    "bookingFormOpener", [](state::Ref& ref) -> BookingFormOpener {
        // The returned function outlives this call, so it holds the container's address and not
        // `ref`; it must not run after the container is destroyed.
        state::ProviderContainer* container = &ref.container();
        return [container](QWidget* parent, std::optional<BookingPrefill> prefill) {
            return BookingFormDialog::show(parent, *container, std::nullopt, std::nullopt, std::move(prefill));
        };
    }};

}  // namespace zelmo
