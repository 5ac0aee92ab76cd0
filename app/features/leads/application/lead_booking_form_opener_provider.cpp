/*
 * Provides the function that opens the booking dialog, passing on the parent and the prefill. The
 * returned function keeps a pointer to the container, which must therefore outlive it.
 */
#include "features/leads/application/lead_booking_form_opener_provider.h"

#include "features/booking/presentation/booking_form_dialog.h"

#include "state/provider_container.h"

namespace zelmo {

const state::Provider<LeadBookingFormOpener> leadBookingFormOpenerProvider{
    "leadBookingFormOpener", [](state::Ref& ref) -> LeadBookingFormOpener {
        state::ProviderContainer* container = &ref.container();
        return [container](QWidget* parent, std::optional<BookingPrefill> prefill) {
            return BookingFormDialog::show(parent, *container, std::nullopt, std::nullopt, std::move(prefill));
        };
    }};

}  // namespace zelmo
