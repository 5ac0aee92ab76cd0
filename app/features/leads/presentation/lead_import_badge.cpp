/*
 * Builds a fixed 72 by 72 box filled at a tenth of the colour's opacity, without an outline, and
 * centres the icon in it in the same colour.
 */
#include "features/leads/presentation/lead_import_badge.h"

#include "shared/widgets/icon_view.h"

#include <QVBoxLayout>

namespace zelmo {

LeadImportBadge::LeadImportBadge(const QIcon& icon, const QColor& color, QWidget* parent)
    : TintedBox({.color = color, .fillOpacity = 0.1, .outlineOpacity = 0, .radius = -1}, parent) {
    setFixedSize(72, 72);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconView(icon, color, 34, this), 0, Qt::AlignCenter);
}

}  // namespace zelmo
