#pragma once

#include <QStyledItemDelegate>

namespace zelmo {

class NumberCard;

// Paints a number card: the number (and caller-ID name) with a pencil, the two destination lines,
// the facts and, when it applies, the amber warning, on a rounded card with 12 pixels below it.
class NumberCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    static constexpr int kPadding = 16;
    static constexpr int kLabelWidth = 96;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static const NumberCard& cardOf(const QModelIndex& index);
    // The height of the warning's text at `width`, 0 for a card without it.
    static int warningTextHeight(const NumberCard& card, const QFont& font, int width);
};

}  // namespace zelmo
