#pragma once

#include "features/booking/domain/booking.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QMenu;
class QPushButton;
class QScrollArea;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class BookingDetailActionRow;
struct BookingStageOutcome;
class BookingDetailDelivery;
class BookingDetailHistory;
struct BookingDetailMessage;
class Profile;

// One booking in full, with every action on it: its owner edits it, fixes and resubmits it or asks
// for it to be unlocked; supervisors return it to the agent, reject it, move it to another stage,
// confirm it and send (or resend) the confirmation by e-mail and SMS. It reads the booking again by
// id after each action and whenever the backend reports a change of it, keeping what it shows when
// the booking can no longer be read.
class BookingDetailPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 620;
    // Below this window width the content takes 92 % of the window instead.
    static constexpr int kNarrowWindow = 700;

    BookingDetailPanel(state::ProviderContainer& container, routing::Router& router, Booking booking,
                       QWidget* parent = nullptr);
    ~BookingDetailPanel() override;

    // Opens the panel over `context`'s window and completes once it has closed: true when the booking
    // changed while it was open (reload the list), false after "Close" with nothing changed, none when
    // it was dismissed.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, state::ProviderContainer& container,
                                                 routing::Router& router, Booking booking);

    const Booking& booking() const { return m_booking; }
    bool isBusy() const { return m_busy; }
    std::optional<bool> outcome() const { return m_outcome; }

    QPushButton* closeButton() const;
    // The action buttons after "Close", in order.
    const QList<QPushButton*>& actionButtons() const;
    // The "Move" menu; none when no move is offered.
    QMenu* moveMenu() const;
    // The delivery card of a confirmed booking; none otherwise.
    BookingDetailDelivery* delivery() const { return m_delivery; }
    BookingDetailHistory* history() const { return m_history; }

private:
    void redraw();
    QWidget* content();
    // Grows the panel to its content, up to the room the window leaves.
    void fitHeight();
    void setBusy(bool busy);
    bool isShown() const { return isVisible(); }
    void closeWith(bool outcome);

    // Watches a stage action for the panel: busy meanwhile; afterwards the booking as read back, the
    // confirmation's report and a toast, while the panel is shown. `movedTo` is the stage of a move, none
    // for a send.
    QCoro::Task<> _run(QCoro::Task<BookingStageOutcome> action, std::optional<BookingStatus> movedTo = std::nullopt);
    void showMessage(const BookingDetailMessage& message);
    QCoro::Task<> _refresh();
    QCoro::Task<> _setStatus(BookingStatus status, std::optional<QString> note = std::nullopt);
    QCoro::Task<std::optional<QString>> _prompt(QString label, QString title);
    QCoro::Task<> _returnToAgent();
    QCoro::Task<> _reject();
    QCoro::Task<> _confirm();
    QCoro::Task<> _sendConfirmation();
    QCoro::Task<> _requestEdit();
    QCoro::Task<> _edit();
    QCoro::Task<> _refreshFromRealtime();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Booking m_booking;
    bool m_changed = false;
    bool m_busy = false;
    bool m_refreshing = false;
    std::optional<QString> m_message;
    QColor m_messageColor;
    std::optional<DeliveryStatus> m_emailStatus;
    std::optional<DeliveryStatus> m_smsStatus;
    std::optional<bool> m_outcome;
    int m_margin;
    int m_labelWidth;
    int m_maxHeight;

    QWidget* m_title = nullptr;
    QScrollArea* m_scroll;
    BookingDetailActionRow* m_actions;
    BookingDetailDelivery* m_delivery = nullptr;
    BookingDetailHistory* m_history = nullptr;
    state::ProviderSubscription m_profile;
    state::ProviderSubscription m_feed;
};

}  // namespace zelmo
