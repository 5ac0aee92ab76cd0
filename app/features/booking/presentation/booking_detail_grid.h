#pragma once

#include "features/booking/domain/booking.h"

#include "state/provider_container.h"

#include <QWidget>

class QGridLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The booking's details as rows of a grey label in a fixed column and the value beside it: the
// client's number (with the number menu), e-mail, appointment, age / LT / country, civil status,
// leads source, dialer and agent, then who confirmed it and the remarks when it has them. A missing
// or empty text shows "--".
class BookingDetailGrid : public QWidget {
    Q_OBJECT
public:
    BookingDetailGrid(state::ProviderContainer& container, routing::Router& router, const Booking& booking,
                      int labelWidth, QWidget* parent = nullptr);

    // "--" for a missing or empty text.
    static QString text(const std::optional<QString>& value);

private:
    void addRow(const QString& label, QWidget* value, Qt::Alignment alignment);
    void addRow(const QString& label, const QString& value);

    QGridLayout* m_grid;
    int m_labelWidth;
    int m_rows = 0;
};

}  // namespace zelmo
