/*
 * A list view set up for painted cards: the model holds them, the delegate draws them, and a click
 * is turned back into the card's number.
 */
#include "features/routing/presentation/widgets/number_card_list.h"

#include "features/routing/presentation/widgets/number_card_delegate.h"
#include "features/routing/presentation/widgets/number_card_model.h"

#include <QResizeEvent>

namespace zelmo {

NumberCardList::NumberCardList(QWidget* parent) : QListView(parent), m_model(new NumberCardModel(this)) {
    setModel(m_model);
    setItemDelegate(new NumberCardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate's highlighted outline depends on the mouse-over state, which needs hover events
    // on the viewport.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setResizeMode(QListView::Adjust);
    // Enough batches to keep the first paint to the cards on screen.
    setLayoutMode(QListView::Batched);
    setBatchSize(100);
    // The number is passed by reference into the model's cards, so a receiver that keeps it beyond
    // the next setCards() has to copy it.
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit numberChosen(m_model->card(index.row()).number()); });
}

void NumberCardList::setCards(std::vector<NumberCard> cards) {
    m_model->setCards(std::move(cards));
}

void NumberCardList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The cards' heights depend on the width (the warning wraps).
    if (event->oldSize().width() != event->size().width()) {
        // A change of height alone leaves the wrapping as it was, so it needs no new layout.
        scheduleDelayedItemsLayout();
    }
}

}  // namespace zelmo
