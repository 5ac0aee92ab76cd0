/*
 * Keeps one card per call id and lays the cards out in a reflowing grid. Each new list is stored
 * first, then either applied in full or, with the pointer inside, merged without moving a card;
 * leaving the board applies the stored list. Both ways end in arrange() when the set of cards may
 * have changed, and resizing goes there too.
 */
#include "features/calls/presentation/active_calls_board.h"

#include "features/calls/presentation/active_call_card.h"

#include <QGridLayout>
#include <QHash>
#include <QEnterEvent>
#include <QResizeEvent>

namespace zelmo {

ActiveCallsBoard::ActiveCallsBoard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kGap);
    m_grid->setAlignment(Qt::AlignTop);
    // Keeps the grid from imposing its own minimum width, which would defeat minimumSizeHint().
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize ActiveCallsBoard::minimumSizeHint() const { return {0, m_grid->minimumSize().height()}; }

void ActiveCallsBoard::setCalls(const std::vector<CallLog>& calls, bool canEnd, const QDateTime& now) {
    m_latest = calls;
    m_latestCanEnd = canEnd;
    m_latestAt = now;
    if (m_pointerInside) {
        holdPlaces();
    } else {
        applyLatest();
    }
}

void ActiveCallsBoard::applyLatest() {
    QHash<QString, ActiveCallCard*> previous;
    for (ActiveCallCard* card : m_cards) {
        previous.insert(card->call().id, card);
    }
    QList<ActiveCallCard*> cards;
    for (const CallLog& call : m_latest) {
        // Taking the card out of the hash means that whatever remains after the loop belongs to
        // ended calls.
        ActiveCallCard* card = previous.take(call.id);
        if (card) {
            card->setCall(call, m_latestAt);
            card->setCanEnd(m_latestCanEnd);
            // holdPlaces() may have disabled this card while its call was absent from the list.
            card->setEnabled(true);
        } else {
            card = new ActiveCallCard(m_container, call, m_latestCanEnd, m_latestAt, this);
        }
        cards.append(card);
    }
    for (ActiveCallCard* gone : std::as_const(previous)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = cards;
    // Zero never equals a real column count, so arrange() cannot return early when one call has
    // replaced another and the number of cards is unchanged.
    m_columns = 0;
    arrange();
}

void ActiveCallsBoard::holdPlaces() {
    // The pointers refer into m_latest, which must not change until this method is done.
    QHash<QString, const CallLog*> live;
    for (const CallLog& call : m_latest) {
        live.insert(call.id, &call);
    }
    for (ActiveCallCard* card : std::as_const(m_cards)) {
        if (const CallLog* call = live.take(card->call().id)) {
            card->setCall(*call, m_latestAt);
            card->setCanEnd(m_latestCanEnd);
        } else {
            // Ended: its button can no longer act on it, nor on whatever would have slid into its place.
            card->setEnabled(false);
        }
    }
    bool added = false;
    // Calls still in the hash have no card yet. Walking the list, not the hash, adds them in list
    // order.
    for (const CallLog& call : m_latest) {
        if (live.contains(call.id)) {
            m_cards.append(new ActiveCallCard(m_container, call, m_latestCanEnd, m_latestAt, this));
            added = true;
        }
    }
    if (added) {
        m_columns = 0;
        arrange();
    }
}

void ActiveCallsBoard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_pointerInside = true;
}

void ActiveCallsBoard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_pointerInside = false;
    applyLatest();
}

void ActiveCallsBoard::setCanEnd(bool canEnd) {
    m_latestCanEnd = canEnd;
    for (ActiveCallCard* card : std::as_const(m_cards)) {
        card->setCanEnd(canEnd);
    }
}

void ActiveCallsBoard::tick(const QDateTime& now) {
    for (ActiveCallCard* card : std::as_const(m_cards)) {
        card->tick(now);
    }
}

void ActiveCallsBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void ActiveCallsBoard::arrange() {
    // Enough columns that no card is wider than its maximum.
    const int width = qMax(1, this->width());
    // Rounds up: a width of 900 gives 1335 / 436, so 3 columns, and 400 gives 835 / 436, so 1.
    const int columns = qMax(1, (width + ActiveCallCard::kMaxWidth + kGap - 1) / (ActiveCallCard::kMaxWidth + kGap));
    if (columns == m_columns && m_grid->count() == m_cards.size()) {
        return;
    }
    m_columns = columns;
    while (m_grid->count() > 0) {
        // Deletes only the layout item; the card itself remains a child of the board.
        delete m_grid->takeAt(0);
    }
    for (int n = 0; n < m_cards.size(); ++n) {
        m_grid->addWidget(m_cards[n], n / columns, n % columns);
        m_cards[n]->show();
    }
    // The grid keeps columns it once had. Going from 3 to 2, the third gets stretch 0 and takes no
    // share of the width.
    for (int c = 0; c < qMax(columns, m_grid->columnCount()); ++c) {
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }
}

}  // namespace zelmo
