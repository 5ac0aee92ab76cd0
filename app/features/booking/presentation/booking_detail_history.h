#pragma once

#include "features/booking/domain/booking_status_change.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

#include <vector>

namespace zelmo {

class Clock;
class LoadingCard;

// A booking's stage history in a card titled "History", newest first: the new stage's mark, the move
// ("Pending -> Confirmed"), its note, and who made it how long ago. A placeholder bar while loading,
// the failure in red, or "No changes recorded yet.".
class BookingDetailHistory : public QWidget {
    Q_OBJECT
public:
    BookingDetailHistory(state::ProviderContainer& container, const QString& bookingId, QWidget* parent = nullptr);

    // The moves shown, in order ("Pending -> Confirmed").
    const QStringList& moves() const { return m_moves; }

private:
    void present(const state::AsyncValue<std::vector<BookingStatusChange>>& changes);
    QWidget* line(const BookingStatusChange& change) const;

    Clock& m_clock;
    LoadingCard* m_card;
    QStringList m_moves;
    state::ProviderSubscription m_changes;
};

}  // namespace zelmo
