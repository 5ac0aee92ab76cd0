/*
 * Paints the entries of the category list. Active ones get the standard drawing; inactive ones are
 * drawn in two passes, first the entry with its bare name, then the suffix in its own font and
 * colour.
 */
#include "features/booking/presentation/booking_form_category_delegate.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

#include <QApplication>
#include <QPainter>

namespace zelmo {
namespace {

constexpr int kSuffixGap = 6;

}  // namespace

void BookingFormCategoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (!index.data(kInactiveRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // The entry's display text already ends in "(inactive)", so the bare name replaces it;
    // otherwise the suffix would appear twice.
    item.text = index.data(kNameRole).toString();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QFont small = Typography::caption();
    QRect suffix = textRect;
    // For a text area starting at 24 and a name 80 wide, the suffix starts at 24 + 80 + 6 = 110.
    suffix.setLeft(textRect.left() + item.fontMetrics.horizontalAdvance(item.text) + kSuffixGap);
    painter->save();
    painter->setFont(small);
    painter->setPen(AppColors::inactive());
    painter->drawText(suffix, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("(inactive)"));
    // The view goes on painting other entries with the same painter, so font and pen must be put
    // back.
    painter->restore();
}

}  // namespace zelmo
