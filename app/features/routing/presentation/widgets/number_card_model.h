#pragma once

#include "features/routing/presentation/widgets/number_card.h"

#include <QAbstractListModel>

#include <vector>

namespace zelmo {

// The cards of the numbers list, one row each; the delegate reads them whole.
class NumberCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<NumberCard> cards);
    const NumberCard& card(int row) const { return m_cards.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The card's number as display text, for accessibility and searches.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<NumberCard> m_cards;
};

}  // namespace zelmo
