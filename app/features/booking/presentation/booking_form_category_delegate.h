#pragma once

#include <QStyledItemDelegate>

namespace zelmo {

// Draws an entry of the category drop-down's list: its dot and name, and for an inactive category
// "(inactive)" after the name in small grey text.
class BookingFormCategoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The entry's name alone, and whether the category is inactive.
    static constexpr int kNameRole = Qt::UserRole + 1;
    static constexpr int kInactiveRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zelmo
