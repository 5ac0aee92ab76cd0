#pragma once

#include "features/booking/domain/booking_category.h"

#include <QWidget>

class QToolButton;

namespace zelmo {

class ElidedLabel;
class PlainLabel;

// One category of the categories page: a tag in its colour, its name (grey with an "Inactive" pill
// when switched off), how many bookings use it, and the switch, edit and delete buttons. Presses
// are reported, not carried out here.
class BookingCategoryTile : public QWidget {
    Q_OBJECT
public:
    BookingCategoryTile(const BookingCategory& category, qint64 bookings, QWidget* parent = nullptr);

    const BookingCategory& category() const { return m_category; }
    ElidedLabel* nameLabel() const { return m_name; }
    PlainLabel* usageLabel() const { return m_usage; }
    // The "Inactive" pill; none for an active category.
    QWidget* inactivePill() const { return m_inactive; }
    QToolButton* toggleButton() const { return m_toggle; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

    // "No bookings yet", "1 booking", "3 bookings".
    static QString usageText(qint64 bookings);

signals:
    void toggleRequested();
    void editRequested();
    void deleteRequested();

private:
    BookingCategory m_category;
    ElidedLabel* m_name;
    PlainLabel* m_usage;
    QWidget* m_inactive = nullptr;
    QToolButton* m_toggle;
    QToolButton* m_edit;
    QToolButton* m_delete;
};

}  // namespace zelmo
