#pragma once

#include "shared/widgets/text_field.h"

#include "state/provider_container.h"
#include "state/provider_subscription.h"

#include <QLineEdit>

namespace zelmo {

// Ties a list's search box to the text provider the list reads: the box opens showing the kept text,
// so a list narrowed by it never looks unfiltered; each keystroke writes the provider at once; and a
// text set anywhere else (cleared, or filled from a link) shows in the box.
class SearchBinding {
public:
    SearchBinding() = delete;

    // The box follows the provider while the returned subscription lives.
    template <class Provider>
    [[nodiscard]] static state::ProviderSubscription bind(TextField* field, state::ProviderContainer& container,
                                                          const Provider& provider) {
        field->setText(container.read(provider));
        QObject::connect(field->input(), &QLineEdit::textChanged, field,
                         [&container, &provider](const QString& text) { container.notifier(provider).set(text); });
        return container.listen(provider, [field](const QString& text) {
            if (field->text() != text) {
                field->setText(text);
            }
        });
    }
};

}  // namespace zelmo
