#pragma once

#include "features/booking/domain/booking_status.h"

#include <QAbstractButton>

namespace zelmo {

// One stage's tab in the pipeline's tab row: the stage's icon, its label and a badge with its
// count. The chosen tab is tinted and outlined in the stage's colour, its label bold in that colour
// and its count white on it; the others are neutral grey.
class BookingPipelineTab : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit BookingPipelineTab(BookingStatus status, QWidget* parent = nullptr);

    BookingStatus status() const { return m_status; }
    int count() const { return m_count; }
    void setCount(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString countText() const { return QString::number(m_count); }

    BookingStatus m_status;
    int m_count = 0;
    QIcon m_chosenIcon;
    QIcon m_plainIcon;
};

}  // namespace zelmo
