/*
 * Turns a navigation icon name into a coloured icon by way of its font glyph.
 */
#include "shared/widgets/shell/nav_icons.h"

#include "shared/widgets/material_icons.h"
#include "shared/widgets/shell/nav_glyph.h"

namespace zelmo {

QIcon NavIcons::icon(const QString& name, const QColor& color) { return MaterialIcons::icon(navGlyph(name), color); }

}  // namespace zelmo
