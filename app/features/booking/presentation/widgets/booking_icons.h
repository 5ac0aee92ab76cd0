#pragma once

#include <QColor>
#include <QIcon>

#include <optional>

namespace zelmo {

class BookingStatus;
class DeliveryStatus;

// The line icons of the booking pages: the stages, the delivery states and the marks of their
// actions. Marks other pages already draw come from their sets, so one meaning looks the same
// everywhere.
class BookingIcons {
public:
    enum class Glyph {
        // Stages.
        pending,    // an hourglass
        calling,    // a handset in talk
        voiceMail,
        hangup,     // a handset put down
        confirmed,  // a check in a circle
        rejected,   // a cross in a circle
        returned,   // an arrow turning back
        // Delivery states.
        notSent,    // a clock
        sending,    // two turning arrows
        sent,       // a check
        failed,     // an exclamation mark in a circle
        // Marks.
        mail,
        message,
        add,
        refresh,
        search,
        tag,
        toggleOn,
        toggleOff,
        edit,
        bin,
        check,
        unlock,     // an open padlock
        undo,
        cancel,
        swap,       // two arrows passing each other
        send,       // a paper plane
    };

    BookingIcons() = delete;

    // `filled` draws the solid form where the glyph has one.
    static QIcon icon(Glyph glyph, const QColor& color = Qt::black, bool filled = false);
    // The stage's or delivery state's mark, in its own colour unless given another.
    static QIcon status(const BookingStatus& status, const std::optional<QColor>& color = std::nullopt);
    static QIcon delivery(const DeliveryStatus& status, const std::optional<QColor>& color = std::nullopt);
};

}  // namespace zelmo
