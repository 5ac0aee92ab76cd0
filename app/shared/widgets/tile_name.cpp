/*
 * Sets an elided label's font, colour and greatest width.
 */
#include "shared/widgets/tile_name.h"

#include "shared/widgets/typography.h"

namespace zelmo {

TileName::TileName(const QString& name, bool active, QWidget* parent) : ElidedLabel(name, 1, parent) {
    setFont(Typography::strong());
    if (!active) {
        Typography::setMuted(this);
    }
    // Measured in the font set above: a name 80 pixels wide is capped at 84.
    setMaximumWidth(QFontMetrics(Typography::strong()).horizontalAdvance(name) + 4);
}

}  // namespace zelmo
