/*
 * Styles a push button from one row colour and passes a menu choice to the callback given at
 * construction. Label, fill and tool tip are set once there, so another colour takes a new picker,
 * which ZelmoRowDetail builds at each redraw.
 */
#include "features/client_sheet/presentation/zelmo_row_color_picker.h"

#include "core/theme/theme_colors.h"
#include "features/client_sheet/domain/zelmo_row_colors.h"
#include "features/client_sheet/presentation/zelmo_grid_menus.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QMenu>

namespace zelmo {

ZelmoRowColorPicker::ZelmoRowColorPicker(const QString& rowColor, Choose choose, QWidget* parent)
    : QPushButton(ZelmoGridMenus::paletteIcon(), ZelmoRowColors::labelFor(rowColor), parent), m_choose(std::move(choose)) {
    const QColor fill = ZelmoRowColors::resolve(rowColor);
    // On a pale palette fill the text stays dark, whatever the theme.
    const QString colours = fill.alpha() > 0 ? QStringLiteral("background: %1; color: %2;")
                                                   .arg(fill.name(), ThemeColors::of(ColorRole::Text, false).name())
                                             : QStringLiteral("background: transparent;");
    // The style sheet below selects by this name; if the two differ, the border and fill are lost.
    setObjectName(QStringLiteral("zelmoRowColor"));
    setStyleSheet(QStringLiteral("#zelmoRowColor { border: 1px solid %1; border-radius: 6px; padding: 5px 10px; %2 }")
                      .arg(ThemeColors::of(ColorRole::Line, false).name(), colours));
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QStringLiteral("Row colour: ") + ZelmoRowColors::labelFor(rowColor)));
    connect(this, &QPushButton::clicked, this, &ZelmoRowColorPicker::openColorMenu);
}

void ZelmoRowColorPicker::openColorMenu() {
    m_menu = ZelmoGridMenus::rowColorMenu(this);
    // m_choose is called without a check, so the picker must be given a callable one. It runs
    // after popup() has returned, once an entry is chosen.
    connect(m_menu, &QMenu::triggered, this, [this](QAction* action) { m_choose(action->data().toString()); });
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace zelmo
