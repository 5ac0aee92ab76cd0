/*
 * Holds the cards by value and swaps them as a whole. The reset makes views drop their old
 * indexes, and references from card() end with it too.
 */
#include "features/routing/presentation/widgets/number_card_model.h"

namespace zelmo {

void NumberCardModel::setCards(std::vector<NumberCard> cards) {
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

int NumberCardModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a card, which has no children.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant NumberCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return card(index.row()).title();
}

}  // namespace zelmo
