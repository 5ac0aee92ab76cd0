/*
 * Offers the active booking categories as choices for an import, keeping their order. While the
 * categories load, the returned task stays pending on a promise that the provider's disposal
 * finishes, so no empty list shows up in the meantime.
 */
#include "features/leads/application/lead_import_categories_provider.h"

#include "features/booking/application/booking_providers.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace zelmo {
namespace {

using Categories = state::AsyncValue<std::vector<BookingCategory>>;

QCoro::Task<std::vector<LeadCategoryChoice>> choicesOf(Categories categories, std::shared_ptr<QPromise<void>> replaced) {
    if (categories.isLoading()) {
        // The categories settling rebuilds this provider; this build only waits to be replaced, and
        // what it returns then is dropped.
        co_await replaced->future();
        co_return {};
    }
    std::vector<LeadCategoryChoice> choices;
    for (const BookingCategory& category : categories.value()) {
        if (category.isActive) {
            choices.push_back({category.id, category.name});
        }
    }
    co_return choices;
}

}  // namespace

const state::FutureProvider<std::vector<LeadCategoryChoice>> leadImportCategoriesProvider{
    "leadImportCategories", [](state::Ref& ref) {
        // Shared by the dispose callback and the waiting coroutine, so it lives until both are
        // done; without the finish a build that waits would stay suspended.
        auto replaced = std::make_shared<QPromise<void>>();
        replaced->start();
        ref.onDispose([replaced] { replaced->finish(); });
        return choicesOf(ref.watch(bookingCategoriesProvider), replaced);
    }};

}  // namespace zelmo
