#pragma once

#include "features/booking/domain/booking_status.h"

#include <QWidget>

#include <array>
#include <vector>

namespace zelmo {

class BookingPipelineTab;

// The pipeline's row of stage tabs with their counts, scrolling sideways when it does not fit.
// There is no tab for returned bookings: they are listed and counted under "Pending".
class BookingPipelineTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<BookingStatus::Value, 6> kStages = {
        BookingStatus::pending, BookingStatus::calling,   BookingStatus::voiceMail,
        BookingStatus::hangup,  BookingStatus::confirmed, BookingStatus::rejected};

    explicit BookingPipelineTabs(QWidget* parent = nullptr);

    void setCurrent(BookingStatus status);
    void setCount(BookingStatus status, int count);
    BookingPipelineTab* tab(BookingStatus status) const;

signals:
    // A tab was tapped.
    void chosen(BookingStatus status);

private:
    std::vector<BookingPipelineTab*> m_tabs;
};

}  // namespace zelmo
