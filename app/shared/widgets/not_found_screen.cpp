/*
 * Fills the page with one empty state, an icon with a title and an explanation, in a layout
 * without margins. It has no state or actions of its own.
 */
#include "shared/widgets/not_found_screen.h"

#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"

#include <QVBoxLayout>

namespace zelmo {

NotFoundScreen::NotFoundScreen(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyState(MaterialIcons::icon(u"explore_off"),
                                     QStringLiteral("Page not found"),
                                     QStringLiteral("That address does not exist, or you no longer have access.")));
}

}  // namespace zelmo
