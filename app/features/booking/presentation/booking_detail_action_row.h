#pragma once

#include "features/booking/domain/booking.h"
#include "features/booking/presentation/booking_detail_actions.h"

#include <QList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QIcon;
class QMenu;
class QPushButton;

namespace zelmo {

// The booking detail's buttons: "Close", then what the viewer is offered (the owner's edit or edit
// request, the supervisor's "Return", "Reject", the "Move" menu and "Confirm"), in one row while they
// fit the given width and one above the other when they do not.
class BookingDetailActionRow : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> close;
        std::function<void()> edit;
        std::function<void()> requestEdit;
        std::function<void()> returnToAgent;
        std::function<void()> reject;
        std::function<void(BookingStatus)> move;
        std::function<void()> confirm;
    };

    explicit BookingDetailActionRow(Handlers handlers, QWidget* parent = nullptr);

    // Lays out the buttons `offered` gives on `booking`, replacing those shown before.
    void present(const Booking& booking, const BookingDetailActions& offered, int width);
    void setBusy(bool busy);

    QPushButton* closeButton() const { return m_close; }
    const QList<QPushButton*>& actionButtons() const { return m_buttons; }
    QMenu* moveMenu() const { return m_moveMenu; }

private:
    QPushButton* add(const QIcon& icon, const QString& label, const std::function<void()>& run);
    void place(int width);

    Handlers m_handlers;
    QBoxLayout* m_row;
    QPushButton* m_close;
    QList<QPushButton*> m_buttons;
    QMenu* m_moveMenu = nullptr;
};

}  // namespace zelmo
