#pragma once

#include "features/client_sheet/domain/zelmo_day.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class SectionCard;

// The "Days" card left of the grid: the picked month's days, latest first, each with its row count;
// a tap opens the day. Supervisors can add a day at the end.
class ZelmoSheetDayList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kNarrowWidth = 190;
    // Windows narrower than this get the narrow list.
    static constexpr int kNarrowBelow = 1100;

    explicit ZelmoSheetDayList(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The day lines shown now, in order; each button's property "dayId" names its day.
    std::vector<QAbstractButton*> lines() const;
    // What the card holds now.
    QWidget* content() const { return m_content; }

private:
    void showDays();
    QWidget* list(const std::vector<ZelmoDay>& days, bool canAdd);

    state::ProviderContainer& m_container;
    state::AsyncValue<std::vector<ZelmoDay>> m_days;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    state::ProviderSubscription m_daysSubscription;
    state::ProviderSubscription m_monthSubscription;
    state::ProviderSubscription m_daySubscription;
};

}  // namespace zelmo
