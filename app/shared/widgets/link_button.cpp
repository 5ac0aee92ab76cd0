#include "shared/widgets/link_button.h"

namespace zelmo {

LinkButton::LinkButton(const QString& label, QWidget* parent) : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    // palette(highlight) is the theme's primary colour, so the link follows light and dark.
    setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: palette(highlight); border: none; padding: 0 6px;"
        " min-height: 30px; font-weight: 600; }"
        "QPushButton:hover { text-decoration: underline; background: transparent; }"
        "QPushButton:disabled { color: rgba(94, 104, 120, 150); background: transparent; }"));
}

}  // namespace zelmo
