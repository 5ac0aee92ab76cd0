#pragma once

#include "shared/widgets/app_dropdown.h"

#include "state/provider_container.h"
#include "state/provider_subscription.h"

#include <optional>

namespace zelmo {

// Ties a drop-down to a list's status filter, a provider of an optional `Status`: "All statuses"
// (no filter) first, then every status by its label; a choice writes the provider at once, and the
// value in force shows while the returned subscription lives.
class StatusFilterBinding {
public:
    StatusFilterBinding() = delete;

    template <class Status, class Provider>
    [[nodiscard]] static state::ProviderSubscription bind(AppDropdown* dropdown, state::ProviderContainer& container,
                                                          const Provider& provider) {
        dropdown->addItem(QStringLiteral("All statuses"));
        for (const auto value : Status::all()) {
            dropdown->addItem(Status(value).label(), Status(value).index());
        }
        QObject::connect(dropdown, &AppDropdown::valueChanged, dropdown, [&container, &provider](const QVariant& value) {
            container.notifier(provider).set(value.isValid() ? std::optional(Status(Status::all()[value.toInt()]))
                                                             : std::nullopt);
        });
        return container.listen(
            provider,
            [dropdown](const std::optional<Status>& status) {
                dropdown->setCurrentValue(status ? QVariant(status->index()) : QVariant());
            },
            true);
    }
};

}  // namespace zelmo
