#pragma once

#include "features/booking/domain/booking_status.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QPushButton;

namespace zelmo {

class PlainLabel;

// The supervisors' bar of bulk moves, shown while bookings are ticked: how many, one "Move to"
// button per stage other than the open tab's (never "Returned"), and "Clear". Compact puts the count
// and "Clear" on a line of their own above the buttons (narrow windows). The buttons stay enabled
// while a move runs; presses are reported, not carried out here.
class BookingPipelineBulkBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<BookingStatus::Value, 6> kTargets = {
        BookingStatus::pending, BookingStatus::calling,   BookingStatus::voiceMail,
        BookingStatus::hangup,  BookingStatus::confirmed, BookingStatus::rejected};

    explicit BookingPipelineBulkBar(QWidget* parent = nullptr);

    // Shows `count` selected bookings with the moves away from `tab`.
    void showSelection(int count, BookingStatus tab);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    QString countText() const;
    // The "Move to" buttons offered now, in order.
    std::vector<QPushButton*> moveButtons() const;
    QPushButton* clearButton() const { return m_clear; }

signals:
    void moveRequested(BookingStatus target);
    void clearRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void fitHeight();

    PlainLabel* m_count;
    QWidget* m_buttons;
    std::vector<std::pair<BookingStatus, QPushButton*>> m_moves;
    QPushButton* m_clear;
    bool m_compact = false;
};

}  // namespace zelmo
