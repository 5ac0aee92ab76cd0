#pragma once

#include "shared/widgets/tinted_box.h"

#include <QIcon>

namespace zelmo {

// The round tinted badge at the top of an import step, with the step's icon in its colour.
class LeadImportBadge : public TintedBox {
    Q_OBJECT
public:
    LeadImportBadge(const QIcon& icon, const QColor& color, QWidget* parent = nullptr);
};

}  // namespace zelmo
