/*
 * Fills a page with a header and an empty-state note, both worded from the given title, inside a
 * standard page body. The title is also stored, so that the owner can ask which screen the page
 * stands for.
 */
#include "shared/widgets/module_placeholder.h"

#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"

#include <QVBoxLayout>

namespace zelmo {

ModulePlaceholder::ModulePlaceholder(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
    auto* header = new PageHeader(title, QStringLiteral("This screen is on its way"));
    auto* note = new EmptyState(AppIcons::icon(AppIcons::Glyph::inbox), QStringLiteral("Coming soon"),
                                QStringLiteral("%1 is not available in this version yet.").arg(title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageBody({header, note}, false, this));
}

}  // namespace zelmo
