#pragma once

#include "features/booking/domain/delivery_status.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace zelmo {

class Clock;
class Spinner;

// The confirmation's delivery in a card titled "Confirmation delivery": the e-mail and SMS channels
// side by side, each with its state in the state's colour, and the outcome of the last send below.
// Supervisors get the send button in the header ("Send", or "Resend" once both channels are sent),
// which spins and reads "Sending..." while the detail is busy.
class BookingDetailDelivery : public QWidget {
    Q_OBJECT
public:
    struct State {
        DeliveryStatus email = DeliveryStatus::notSent;
        DeliveryStatus sms = DeliveryStatus::notSent;
        bool canSend = false;
        std::optional<QString> message = std::nullopt;
        QColor messageColor;
    };

    BookingDetailDelivery(const State& state, std::function<void()> send, Clock* clock, QWidget* parent = nullptr);

    // The header's send button; none for viewers who may not send.
    QPushButton* sendButton() const { return m_send; }
    void setBusy(bool busy);

private:
    QString m_idleLabel;
    QPushButton* m_send = nullptr;
    Spinner* m_spinner = nullptr;
};

}  // namespace zelmo
