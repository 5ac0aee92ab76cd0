/*
 * Checks that the lead import's category choices are derived from the booking categories, for a
 * good list and for a failed load. Each half overrides bookingCategoriesProvider in its own
 * container, listens to leadImportCategoriesProvider and pumps the event loop until the expected
 * state arrives.
 */
#include "features/booking/application/booking_providers.h"
#include "features/leads/application/lead_import_categories_provider.h"

#include "core/errors/app_failure.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using Choices = std::vector<LeadCategoryChoice>;

// The lead import offers the active booking categories, in their own order, and fails with them.
TEST(LeadImportCategories, FollowTheBookingCategories) {
    // The inactive x is dropped, and b with 20 stays ahead of a with 5: the choices keep the order
    // of the incoming list and are not sorted again.
    state::ProviderContainer container({state::overrideWithValue(
        bookingCategoriesProvider, std::vector<BookingCategory>{{"b", "Site Visit", {}, true, 20},
                                                                {"x", "Winter Promo", {}, false, 10},
                                                                {"a", "Consultation", {}, true, 5}})});
    std::optional<state::AsyncValue<Choices>> seen;
    const auto subscription = container.listen(
        leadImportCategoriesProvider, [&](const state::AsyncValue<Choices>& value) { seen = value; }, true);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return seen && seen->hasValue(); }, 5000));
    EXPECT_EQ(seen->value(), (Choices{{"b", "Site Visit"}, {"a", "Consultation"}}));

    state::ProviderContainer failing({state::overrideWith(
        bookingCategoriesProvider, [](state::Ref&) -> QCoro::Task<std::vector<BookingCategory>> {
            throw AppFailure(QStringLiteral("Categories are unavailable."));
            // Never reached, but the co_return makes the lambda a coroutine, so the exception ends
            // up in the returned task instead of leaving the call directly.
            co_return std::vector<BookingCategory>{};
        })});
    std::optional<state::AsyncValue<Choices>> failed;
    const auto failingSubscription = failing.listen(
        leadImportCategoriesProvider, [&](const state::AsyncValue<Choices>& value) { failed = value; }, true);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return failed && failed->hasError(); }, 5000));
    // Reading the value of a failed state throws the original error with its type intact.
    EXPECT_THROW(failed->value(), AppFailure);
}

}  // namespace
}  // namespace zelmo
