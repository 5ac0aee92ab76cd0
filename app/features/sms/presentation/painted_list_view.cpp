/*
 * Configures a list view for delegate-painted rows.
 */
#include "features/sms/presentation/painted_list_view.h"

#include "core/theme/style_role.h"

namespace zelmo {

PaintedListView::PaintedListView(const QString& accessibleName, QWidget* parent) : QListView(parent) {
    setAccessibleName(accessibleName);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt sends mouse moves only while a button is held, so a delegate could not
    // follow the pointer for hover effects.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StyleRoles::apply(this, StyleRole::BareList);
}

}  // namespace zelmo
