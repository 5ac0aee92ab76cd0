/*
 * Configures a QToolButton once, at construction; clicks are left to the base class.
 */
#include "shared/widgets/tile_button.h"

namespace zelmo {

TileButton::TileButton(const QIcon& icon, const QString& tip, QWidget* parent) : QToolButton(parent) {
    setIcon(icon);
    setIconSize(QSize(20, 20));
    setAutoRaise(true);
    setToolTip(tip);
    setAccessibleName(tip);
}

}  // namespace zelmo
