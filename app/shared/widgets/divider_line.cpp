/*
 * Sets up a frame as a one-pixel horizontal line styled through the Divider role.
 */
#include "shared/widgets/divider_line.h"

#include "core/theme/style_role.h"

namespace zelmo {

DividerLine::DividerLine(QWidget* parent) : QFrame(parent) {
    StyleRoles::apply(this, StyleRole::Divider);
    setFrameShape(QFrame::HLine);
    setFixedHeight(1);
}

}  // namespace zelmo
