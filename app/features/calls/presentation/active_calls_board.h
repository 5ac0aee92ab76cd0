#pragma once

#include "features/calls/domain/call_log.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class ActiveCallCard;

// The live calls as a grid of cards, newest first: as many columns as fit at 420 pixels a card, 16
// pixels apart. Cards are kept by call, so a refresh updates them in place. While the pointer is over
// the board no card moves under it: a new call joins at the end and the card of an ended call stays,
// disabled, in its place; the board takes the newest-first order again once the pointer leaves.
class ActiveCallsBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 16;

    ActiveCallsBoard(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setCalls(const std::vector<CallLog>& calls, bool canEnd, const QDateTime& now);
    void setCanEnd(bool canEnd);
    void tick(const QDateTime& now);
    const QList<ActiveCallCard*>& cards() const { return m_cards; }
    int columns() const { return m_columns; }

    // Any width will do: the cards reflow into fewer columns rather than push the page wider.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void arrange();
    // Lays the latest calls out in their own order.
    void applyLatest();
    // Updates the cards in place, adds new calls at the end and disables the cards of ended calls.
    void holdPlaces();

    state::ProviderContainer& m_container;
    QGridLayout* m_grid;
    QList<ActiveCallCard*> m_cards;
    int m_columns = 0;
    bool m_pointerInside = false;
    std::vector<CallLog> m_latest;
    bool m_latestCanEnd = false;
    QDateTime m_latestAt;
};

}  // namespace zelmo
