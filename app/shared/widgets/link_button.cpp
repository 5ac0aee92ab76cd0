/*
 * Sets up a push button with the link style, a hand cursor and no auto-default behaviour in
 * dialogs.
 */
#include "shared/widgets/link_button.h"

#include "core/theme/style_role.h"

namespace zelmo {

LinkButton::LinkButton(const QString& label, QWidget* parent) : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    StyleRoles::apply(this, StyleRole::Link);
}

}  // namespace zelmo
