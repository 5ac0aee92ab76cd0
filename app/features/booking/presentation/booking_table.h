#pragma once

#include "features/booking/domain/booking.h"
#include "shared/widgets/data_row.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AppCheckBox;
class Clock;
class DataTable;
class TablePhoneControls;

// The pipeline's table: one painted row per booking (no widget per row or cell), 38 pixels high,
// in list order; a new list or selection is applied by booking id, so only changed rows repaint and
// scroll, hover and open menus stay. Supervisors get a tick box per row, a select-all box in the
// heading, and the "Agent" and "Delivery" columns. A number opens the phone chip's menu; a tap
// anywhere else on a row (not on its tick box) asks to open the booking. Ticks are reported, not
// stored here.
class BookingTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 38;
    // Below these widths the table keeps its columns and scrolls sideways.
    static constexpr int kSupervisorMinimumWidth = 1000;
    static constexpr int kAgentMinimumWidth = 720;

    BookingTable(state::ProviderContainer& container, routing::Router& router, bool supervisor, Clock& clock,
                 QWidget* parent = nullptr);

    bool isSupervisor() const { return m_supervisor; }
    DataTable* table() const { return m_table; }
    AppCheckBox* selectAll() const { return m_selectAll; }
    // The column of the tick boxes, the number and the delivery (-1 when the face has none).
    int tickColumn() const { return m_supervisor ? 0 : -1; }
    int numberColumn() const { return m_supervisor ? 3 : 2; }
    int deliveryColumn() const { return m_supervisor ? 6 : -1; }

    void setBookings(const std::vector<Booking>& bookings);
    // The bookings listed now (those of the last list shown, also while a reload runs).
    const std::vector<Booking>& bookings() const { return m_bookings; }
    void setSelection(const QSet<QString>& selection);
    void showLoading();
    void showError(const QString& message, std::function<void()> retry);
    void setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                       const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {});
    // Whether the rows are on screen (not the placeholder, the failure or the empty state).
    bool showsRows() const { return m_showsBookings; }

    // Asks to open the booking with this id, as a tap on its row does.
    void open(const QString& bookingId);

signals:
    void openRequested(const Booking& booking);
    void tickToggled(const QString& bookingId, bool ticked);
    void selectAllToggled(bool ticked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    DataRow row(const Booking& booking) const;
    void placeSelectAll();
    void showSelectAll();

    bool m_supervisor;
    Clock& m_clock;
    DataTable* m_table;
    TablePhoneControls* m_phone;
    AppCheckBox* m_selectAll = nullptr;
    std::vector<Booking> m_bookings;
    QHash<QString, qsizetype> m_bookingAt;
    QSet<QString> m_selection;
    bool m_showsBookings = false;
    // Made once, so an unchanged row compares equal on a refresh and is not repainted.
    QIcon m_mail[4];
    QIcon m_sms[4];
    QIcon m_state[4];
};

}  // namespace zelmo
