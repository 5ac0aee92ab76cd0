#pragma once

#include "features/routing/presentation/widgets/number_card.h"

#include <QListView>

#include <vector>

namespace zelmo {

class NumberCardModel;

// The numbers as painted cards: only the cards in view are drawn and none holds widgets, so long
// lists open and scroll quickly. A click anywhere on a card chooses its number.
class NumberCardList : public QListView {
    Q_OBJECT
public:
    explicit NumberCardList(QWidget* parent = nullptr);

    void setCards(std::vector<NumberCard> cards);
    const NumberCardModel* cards() const { return m_model; }

signals:
    void numberChosen(const NumberRouting& number);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    NumberCardModel* m_model;
};

}  // namespace zelmo
